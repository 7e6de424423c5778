// The gym challenges of demo.owner in the real program against the fake
// backend: the rules of the rows, the editor and the points packs as tables;
// then the screen reached from the products zone's "Sfide" chip and the side
// panel's tab, completions confirmed once for a double tap, edits sent with
// their exact body (a refusal keeps what was typed), deactivation and
// deletion, the purchase of points through the browser opener, and lists
// that could not be read shown with "Riprova".

#include "screens/owner/challenges/gym_challenge_editor.h"
#include "screens/owner/challenges/gym_challenge_list_view.h"
#include "screens/owner/challenges/gym_points.h"
#include "screens/owner/challenges/owner_gym_challenges_screen.h"

#include "core/wall_clock.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "screens/console_fixture.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/owner/products/owner_products_kit.h"
#include "services/money_intents.h"
#include "utils/number_text.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_gym_challenges.h"
#include "support/lost_reply.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/date_picker.h"
#include "widgets/external_links.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace owner_gym_challenges_test {

using namespace gym_challenge_editor;
using namespace gym_challenges;

// Malformed text, or JSON whose root isn't an object, comes back as an empty object, not as an
// error. A typo in one of the tables below therefore shows up as a record with every field
// missing, for example a reward or a title that reads as its default.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// --- rows -----------------------------------------------------------------------------------------

struct RowCase {
    const char* name;
    // Kept as raw JSON so that a case can leave a key out, set it to null or give it the wrong
    // type, which are the differences the row rules have to tell apart.
    const char* challenge;
    const char* subtitle;
    // The values of the menu entries, in the order the menu lists them. The comparison is between
    // lists, so a changed order fails as surely as a missing entry.
    QStringList menu;
};

// The table pins how strictly the record is read. Only the exact word "manual" gives "Conferma
// manuale", so "Manual" reads as automatic; only a JSON true counts as active, so the string
// "true" gives a closed row whose menu holds nothing but "delete". A timestamp is shown by its
// date, "2026-03-07T23:59:00+01:00" becoming "2026-03-07", a shorter text such as "2026-01" is
// shown whole, and an empty one adds no part at all. A limit without a count reads as 0 winners.
TEST(GymChallengeRows, SubtitleAndMenuFollowTheRecord) {
    const QList<RowCase> cases = {
        {"manual with winners and end", R"({"active":true,"verification":"manual","reward":50,"max_winners":10,"winners_count":3,"ends_at":"2026-03-07T23:59:00+01:00"})",
         "Conferma manuale  ·  50 💎  ·  3/10 vincitori  ·  scade 2026-03-07", {"edit", "deactivate", "delete"}},
        {"automatic unlimited", R"({"active":true,"verification":"auto","target":10,"reward":20,"max_winners":null})",
         "Automatica · obiettivo 10  ·  20 💎  ·  fino a esaurimento", {"edit", "deactivate", "delete"}},
        {"limit without count", R"({"active":true,"verification":"auto","target":"5 km","reward":5,"max_winners":10,"ends_at":""})",
         "Automatica · obiettivo 5 km  ·  5 💎  ·  0/10 vincitori", {"edit", "deactivate", "delete"}},
        {"closed", R"({"active":false,"verification":"manual","reward":40,"max_winners":12,"winners_count":12,"ends_at":"2026-01"})",
         "Conferma manuale  ·  40 💎  ·  12/12 vincitori  ·  scade 2026-01  ·  chiusa", {"delete"}},
        {"active not exactly true", R"({"active":"true","verification":"Manual","target":3,"reward":1})",
         "Automatica · obiettivo 3  ·  1 💎  ·  fino a esaurimento  ·  chiusa", {"delete"}},
    };
    for (const RowCase& c : cases) {
        const QJsonObject ch = obj(c.challenge);
        EXPECT_EQ(challengeSubtitle(ch), QString::fromUtf8(c.subtitle)) << c.name;
        QStringList values;
        // Only the values are collected here. The labels a person sees are checked on the open
        // menu by the screen tests, through menuLabels.
        for (const auto& [value, label] : menuEntries(ch)) values << value;
        EXPECT_EQ(values, c.menu) << c.name;
    }
    EXPECT_EQ(completionSubtitle(obj(R"({"client_name":"Giulia Rossi","reward":50})")), QString::fromUtf8("Giulia Rossi  ·  50 💎"));
    // Without a client_name the line falls back to the generic "Cliente", so a row is never left
    // with an empty first part.
    EXPECT_EQ(completionSubtitle(obj(R"({"reward":50})")), QString::fromUtf8("Cliente  ·  50 💎"));
}

// The count has two uses: it is part of the texts, and 0 means that editing asks no question
// first. A fraction is cut, 2.9 giving 2, and a string such as "4" counts as 0 because it isn't a
// JSON number.
TEST(GymChallengeRows, WinnersCountDecidesTheQuestions) {
    EXPECT_EQ(winnersOf(obj(R"({})")), 0);
    EXPECT_EQ(winnersOf(obj(R"({"winners_count":2.9})")), 2);
    EXPECT_EQ(winnersOf(obj(R"({"winners_count":"4"})")), 0);
    EXPECT_EQ(deleteText(0), QStringLiteral("I punti bloccati tornano nel saldo. L'azione è definitiva."));
    // The text for a challenge with winners is checked from both ends: who keeps a prize already
    // given, then what returns to the balance. It says "non ancora assegnati", where the text for
    // 0 winners speaks of all the blocked points.
    EXPECT_TRUE(deleteText(2).startsWith(QStringLiteral("2 persone hanno già completato questa sfida (i premi già assegnati restano loro).")));
    EXPECT_TRUE(deleteText(2).endsWith(QStringLiteral("I punti non ancora assegnati tornano nel saldo. L'azione è definitiva.")));
    EXPECT_EQ(alreadyCompletedText(3), QStringLiteral("3 persone hanno già completato questa sfida. Vuoi modificarla lo stesso? Le "
                                                      "modifiche valgono da ora in poi e non toccano i premi già assegnati."));
}

TEST(GymChallengeRows, TheListWrapsAtTheJointsAndKeepsEveryPart) {
    const QJsonObject c = obj(R"({"active":false,"verification":"manual","reward":50,"max_winners":10,"winners_count":3,"ends_at":"2026-03-07"})");
    // A new view is built for each width, so no layout is carried over from the one before. 1000
    // is wide enough for one line, 260 forces at least two, and 420 lies between them with no
    // fixed number of lines, because that would depend on the font.
    for (int width : {1000, 420, 260}) {
        GymChallengeListView view(GymChallengeListView::Kind::challenges);
        // The height of 10 is deliberately not the right one. The comparison with contentHeight
        // further down passes only if setting the rows makes the view take the height its wrapped
        // lines need.
        view.resize(width, 10);
        view.setRows({{QStringLiteral("1"), QStringLiteral("Squat"), challengeSubtitleParts(c), false}});
        const QStringList lines = view.shownLines(0);
        ASSERT_FALSE(lines.isEmpty()) << width;
        // Joining the lines with the same separator the subtitle uses must rebuild it exactly. A
        // part that was dropped, repeated or broken in the middle would make the two texts differ.
        EXPECT_EQ(lines.join(QStringLiteral("  ·  ")), challengeSubtitle(c)) << width;  // nothing lost, joints only between lines
        if (width == 1000) { EXPECT_EQ(lines.size(), 1); }
        if (width == 260) { EXPECT_GE(lines.size(), 2); }
        EXPECT_EQ(view.height(), view.contentHeight(width)) << width;
        // The kind given to the constructor decides which parts a row has: a challenge row offers
        // its menu and has no confirm button. An empty rectangle is how the view says that a part
        // isn't there, and tap() below relies on it.
        EXPECT_FALSE(view.partRect(0, GymChallengeListView::Part::menu).isEmpty());
        EXPECT_TRUE(view.partRect(0, GymChallengeListView::Part::confirm).isEmpty());
    }
}

// --- editor rules ---------------------------------------------------------------------------------

TEST(GymChallengeEditorRules, FormStartsFromTheRecord) {
    // A record without max_winners opens as unlimited, yet the form still holds "10" for the
    // winners, so the field has a usable number as soon as the limit is switched on. A missing
    // reward becomes "0", and the end keeps the date of the timestamp without its time.
    const EditorForm open = formFromChallenge(obj(R"({"title":"T","verification":"auto","ends_at":"2026-05-02T10:00:00Z"})"));
    EXPECT_TRUE(open.unlimited);
    EXPECT_EQ(open.maxWinners, QStringLiteral("10"));
    EXPECT_EQ(open.reward, QStringLiteral("0"));
    EXPECT_EQ(open.end, QDate(2026, 5, 2));
    EXPECT_FALSE(open.manual);
    // Confirmer ids may arrive as numbers or strings and are all held as text, so 7 becomes "7"
    // and can be compared with the ids of the trainers. An end that isn't a date leaves the form
    // without one instead of failing.
    const EditorForm manual = formFromChallenge(obj(R"({"verification":"manual","max_winners":8,"winners_count":4,"confirmers":[7,"t-2"],"ends_at":"not a date"})"));
    EXPECT_TRUE(manual.manual);
    EXPECT_FALSE(manual.unlimited);
    EXPECT_EQ(manual.maxWinners, QStringLiteral("8"));
    EXPECT_EQ(manual.winnersSoFar, 4);
    EXPECT_EQ(manual.confirmers, (QStringList{"7", "t-2"}));
    EXPECT_FALSE(manual.end.has_value());
}

// The winners are checked before the title, and the order matters because one error is shown at a
// time. With a limit of 3, 4 winners so far and no title, the message is the one about the
// winners. A limit equal to the winners so far is accepted, a title of two spaces counts as empty,
// and an unlimited challenge skips both winner rules, so "" with 9 winners passes.
TEST(GymChallengeEditorRules, ValidationStopsAtTheFirstRuleInOrder) {
    struct Case {
        bool unlimited;
        const char* winners;
        int soFar;
        const char* title;
        // Empty when the form may be saved. Otherwise it holds the exact message, so a case checks
        // which rule spoke and not just that one did.
        std::optional<QString> error;
    };
    const QList<Case> cases = {
        {false, "", 0, "", QStringLiteral("Inserisci il numero di vincitori")},  // before the title
        {false, "0", 0, "Titolo", QStringLiteral("Inserisci il numero di vincitori")},
        {false, "3", 4, "", QStringLiteral("Ci sono già 4 vincitori: non puoi scendere sotto.")},
        {false, "4", 4, "  ", QStringLiteral("Inserisci un titolo")},
        {false, "4", 4, "Titolo", std::nullopt},
        {true, "", 9, "Titolo", std::nullopt},
    };
    for (const Case& c : cases) {
        EditorForm f;
        f.unlimited = c.unlimited;
        f.maxWinners = QString::fromUtf8(c.winners);
        f.winnersSoFar = c.soFar;
        f.title = QString::fromUtf8(c.title);
        EXPECT_EQ(validationError(f), c.error) << c.winners << " " << c.title;
    }
}

TEST(GymChallengeEditorRules, BodyCostLineTrainersAndPicker) {
    EditorForm f;
    f.title = QStringLiteral("  Squat  ");
    f.description = QStringLiteral(" ");
    f.reward = QStringLiteral("50");
    f.maxWinners = QStringLiteral("10");
    f.unlimited = false;
    // The total is winners times reward, 10 × 50 = 500, and the 300 is simply the balance handed
    // in. A balance below the total changes nothing in the wording: the line informs and leaves
    // the refusal to the backend.
    EXPECT_EQ(costLine(f, 300), QStringLiteral("Servono 500 punti in totale (hai 300 punti). Il saldo si riadatta al salvataggio."));
    QJsonObject body = saveBody(f);
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole list
    // also proves that an automatic challenge sends no "confirmers" key.
    EXPECT_EQ(body.keys(), (QStringList{"description", "ends_at", "max_winners", "reward", "title"}));
    EXPECT_EQ(body.value("title"), QJsonValue("Squat"));
    // No end is sent as an empty string and not as a missing key, which is how a save can remove
    // an end that was set before.
    EXPECT_EQ(body.value("ends_at"), QJsonValue(""));
    EXPECT_EQ(body.value("max_winners"), QJsonValue(10));
    f.unlimited = true;
    f.manual = true;
    f.end = QDate(2026, 3, 7);
    body = saveBody(f);
    // A missing key would read as undefined, for which isNull() is false. This line therefore
    // checks both that the key is sent and that its value is null, the way an unlimited challenge
    // is expressed.
    EXPECT_TRUE(body.value("max_winners").isNull());
    EXPECT_EQ(body.value("ends_at"), QJsonValue("2026-03-07"));
    EXPECT_EQ(body.value("confirmers"), QJsonValue(QJsonArray()));  // by hand: always sent, even empty
    // Without a limit there is no total to work out, so the balance of 300 has no place in the
    // text.
    EXPECT_EQ(costLine(f, 300), QStringLiteral("La sfida si chiude da sola quando i punti finiscono."));
    f.unlimited = false;
    f.reward = QStringLiteral("abc");
    // A reward that isn't a number counts as 0, so the line reads 10 × 0 = 0 while someone is
    // still typing, instead of showing an error or an old total.
    EXPECT_EQ(costLine(f, 0), QStringLiteral("Servono 0 punti in totale (hai 0 punti). Il saldo si riadatta al salvataggio."));

    QList<QJsonObject> trainers;
    for (const char* name : {"marco.b", "Paolo", "silvia", "MARCO.R", "anna"})
        trainers << QJsonObject{{"id", QString::fromUtf8(name).toLower()}, {"username", QString::fromUtf8(name)}};
    // The search text is trimmed and compared without regard to case: " marco " finds both
    // "marco.b" and "MARCO.R". An empty search lists all five.
    EXPECT_EQ(filteredTrainers(trainers, QStringLiteral(" marco ")).size(), 2);
    EXPECT_EQ(filteredTrainers(trainers, QString()).size(), 5);
    // "Seleziona tutti" under a filter that lists two selects all five.
    const QStringList all = allTrainerIds(trainers);
    EXPECT_EQ(all.size(), 5);
    EXPECT_TRUE(allSelected(trainers, all));
    EXPECT_FALSE(allSelected(trainers, all.mid(0, 2)));
    // With no trainers the answer has to be false. A plain test that every trainer is among the
    // chosen would be true for an empty list, and the button would then offer to deselect when
    // nothing is selected.
    EXPECT_FALSE(allSelected({}, {}));

    // The date the picker opens on must lie within the days it offers, from today to 365 days
    // later. With no end yet it proposes a week ahead, 10 June giving 17 June; 1 June is raised to
    // today, and 1 January 2028 is lowered to the last day offered. A date inside the range is
    // kept.
    const QDate today(2026, 6, 10);
    EXPECT_EQ(pickerInitial(std::nullopt, today), QDate(2026, 6, 17));
    EXPECT_EQ(pickerInitial(QDate(2026, 6, 1), today), today);  // a stored end before the first day offered
    EXPECT_EQ(pickerInitial(QDate(2026, 7, 1), today), QDate(2026, 7, 1));
    EXPECT_EQ(pickerInitial(QDate(2028, 1, 1), today), today.addDays(365));
}

// --- points ----------------------------------------------------------------------------------------

TEST(GymPointsRules, PackLinesTheIntentAndThePaidRule) {
    // The unit price is the pack's price scaled to 1000 points: 20 / 5000 × 1000 = 4,00 €. It is
    // left out when it can't be worked out, with 0 points, which would divide by zero, or with a
    // price that is a string. Only the label remains then, and with a null label the line is
    // empty.
    EXPECT_EQ(gym_points::packLine(obj(R"({"points":5000,"price_eur":20,"label":"Il più scelto"})")),
              QString::fromUtf8("Il più scelto · 4,00 € / 1000"));
    EXPECT_EQ(gym_points::packLine(obj(R"({"points":0,"price_eur":20,"label":"Zero"})")), QStringLiteral("Zero"));
    EXPECT_EQ(gym_points::packLine(obj(R"({"points":1000,"price_eur":"5","label":"Testo"})")), QStringLiteral("Testo"));
    EXPECT_EQ(gym_points::packLine(obj(R"({"points":1000,"price_eur":"5","label":null})")), QString());
    // Without a label the line starts directly with the price and has no separator in front. The
    // result is rounded to two decimals, 10 / 3000 × 1000 = 3,333… giving "3,33".
    EXPECT_EQ(gym_points::packLine(obj(R"({"points":3000,"price_eur":10})")), QString::fromUtf8("3,33 € / 1000"));
    EXPECT_EQ(gym_points::packTitle(obj(R"({"points":5000})")), QStringLiteral("5000 punti"));
    EXPECT_EQ(gym_points::packPriceText(obj(R"({"price_eur":19.9})")), QString::fromUtf8("19,90 €"));

    // Paid when the balance grew by at least the pack's points.
    const qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    // Besides the ordinary cases, 1000 points more being enough and 999 not, the table covers the
    // ends of the range. From the lowest to the highest 64-bit value the growth itself doesn't fit
    // in 64 bits, so a plain subtraction would overflow, yet the answer must be true. A pack of 0
    // or fewer points never counts as arrived, or an unchanged balance would pass for a payment.
    const struct {
        qint64 before, now, points;
        bool paid;
    } arrivals[] = {{1200, 2200, 1000, true}, {1200, 2500, 1000, true}, {1200, 2199, 1000, false}, {1200, 1200, 0, false},
                    {950, 5950, 5000, true},  {lo, hi, 1, true},        {hi, lo, 1, false},        {0, 10, -5, false}};
    for (const auto& a : arrivals)
        EXPECT_EQ(gym_points::pointsArrived(a.before, a.now, a.points), a.paid) << a.before << " → " << a.now << " for " << a.points;
    // The name ties a purchase to its gym and its pack, so taps on the same pack find the same
    // stored key while another pack gets its own. An empty gym id is written as "-", which keeps
    // the number of segments the same. The screen tests look names up by the prefix
    // "purchase/gym-points/".
    EXPECT_EQ(gym_points::intentOf(QStringLiteral("g1"), QStringLiteral("points_5000")), QStringLiteral("purchase/gym-points/g1/points_5000"));
    EXPECT_EQ(gym_points::intentOf(QString(), QStringLiteral("points_5000")), QStringLiteral("purchase/gym-points/-/points_5000"));
}

// --- the screen --------------------------------------------------------------------------------------

class OwnerGymChallengesTest : public testsupport::ConsoleTest {
protected:
    // The openers that the tests install write to lists local to the test body, which are gone by
    // the time this runs. The opener is therefore replaced first, before the base class takes the
    // program down, so that nothing can call into a dead list.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        ConsoleTest::TearDown();
    }
    // Null while the screen isn't on show. The list getters and loaded() test for that, so they
    // can be called while the panel is still opening.
    OwnerGymChallengesScreen* screen() { return shown<OwnerGymChallengesScreen>(); }
    // Starts the program at the given window size and signs in. The size has to be chosen here
    // because it decides the form the screen takes: docked or a page, and points as a page or a
    // sheet.
    bool signedIn(QSize size = QSize(1440, 900)) {
        startApp(size);
        return signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"));
    }
    // Opens the screen through its opener and waits for both lists.
    bool opened(QSize size = QSize(1440, 900)) {
        if (!signedIn(size)) return false;
        // The opener's result isn't awaited, since the panel stays open after this call. loaded()
        // is what tells that the screen has appeared and has its data.
        platform::runDetached(showGymChallengesPanel(app.get(), session->container()));
        return loaded();
    }
    // True once neither list is loading, whatever the outcome: a load that failed has ended as
    // well, which is why the test of failed loads can still assert opened(). The second wait lets
    // what follows the answers settle before a test looks at the rows.
    bool loaded() {
        return testsupport::waitUntilAdvancing(clock, [&] {
            return screen() && !screen()->challenges().loading && !screen()->pending().loading;
        }) && testsupport::waitUntilQuiet();
    }
    GymChallengeListView* challenges() { return screen() ? screen()->challengeList() : nullptr; }
    GymChallengeListView* completions() { return screen() ? screen()->completionList() : nullptr; }
    // The rows a list shows now (0 while it is hidden).
    int shownRows(GymChallengeListView* list) { return list && list->isVisible() ? list->rowCount() : 0; }
    // The ASSERT leaves only this helper when the widget is missing. The test is marked as failed
    // but goes on with its next line, so a later failure may be just a consequence of this one.
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // A real click on a part of a row.
    bool tap(GymChallengeListView* list, const QString& id, GymChallengeListView::Part part) {
        if (!list) return false;
        // An unknown id or a part the row doesn't offer at the moment, such as the buttons of a
        // completion being sent, ends in an empty rectangle and a false result. Callers assert the
        // result, so a click that had no target can't pass unnoticed.
        const QRect r = list->partRect(list->indexOf(id), part);
        if (r.isEmpty()) return false;
        // The row is scrolled into view first, because a real click needs a visible target. The
        // rectangle is relative to the list and the scroll area wants a position in its content,
        // hence the added list->y(). The click below uses the list's own coordinates, which
        // scrolling doesn't change.
        screen()->scroll()->ensureVisible(0, list->y() + r.center().y(), 0, r.height());
        QTest::mouseClick(list, Qt::LeftButton, {}, r.center());
        return true;
    }
    // Segment 0 shows the challenges and 1 the completions waiting for a confirmation. The list
    // left behind is hidden, so shownRows() reports 0 for it until its segment is chosen again.
    void tapSegment(int i) {
        click(shown<TintedBox>(QStringLiteral("gymChallengesSegment%1").arg(i)));
        testsupport::waitUntilQuiet();
    }
    // Chooses an entry of the challenge's menu.
    bool choose(const QString& challengeId, const QString& label) {
        if (!tap(challenges(), challengeId, GymChallengeListView::Part::menu)) return false;
        QWidget* entry = nullptr;
        // The menu appears some time after the tap, so the entry is waited for. A label the menu
        // doesn't offer makes the wait run out and the result false, which is how a missing action
        // is noticed.
        if (!testsupport::waitUntil([&] { return (entry = testsupport::menuEntryLabelled(app.get(), label)) != nullptr; })) return false;
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        return testsupport::waitUntilQuiet();
    }
    // Opens the menu, notes which of the three known labels it shows and closes it again, so that
    // the next click reaches the screen and not the menu. The order of the result is that of the
    // loop, not of the menu; the order itself is covered by the table of rows.
    QStringList menuLabels(const QString& challengeId) {
        QStringList out;
        if (!tap(challenges(), challengeId, GymChallengeListView::Part::menu)) return out;
        // "Elimina" is the entry that both open and closed challenges have. Once it is on show the
        // menu is there, and a missing "Modifica" means it isn't offered rather than not yet
        // painted.
        testsupport::waitUntil([&] { return testsupport::menuEntryLabelled(app.get(), QStringLiteral("Elimina")) != nullptr; });
        for (const char* l : {"Modifica", "Disattiva", "Elimina"})
            if (testsupport::menuEntryLabelled(app.get(), QString::fromUtf8(l))) out << QString::fromUtf8(l);
        closeTopModalEntryForTest();
        testsupport::waitUntilQuiet();
        return out;
    }
    // Finds a button by the text it shows, since the dialogs are told apart by their words. It is
    // activated directly instead of being clicked, and false means that no such button appeared in
    // time.
    bool pressDialog(const QString& label) {
        AppActionButton* found = nullptr;
        testsupport::waitUntil([&] {
            for (AppActionButton* b : allShown<AppActionButton>())
                if (b->label() == label) found = b;
            return found != nullptr;
        });
        if (!found) return false;
        found->activate();
        return testsupport::waitUntilQuiet();
    }
    // Returns the text itself when a visible label reads exactly so, or an empty string. A test
    // then checks isEmpty(), which makes one changed character in the question a failure.
    QString dialogText(const QString& text) {
        for (QLabel* l : allShown<QLabel>())
            if (l->text() == text) return l->text();
        return QString();
    }
    // A picture once the toasts of the steps before have gone.
    void settledShot(const QString& name) {
        // Six seconds of the test's clock, enough for a toast to go. Tests that compare toast
        // texts do the same, so that an old toast isn't taken for a new one.
        clock.advance(6000);
        testsupport::waitUntilQuiet();
        keepShot(name);
    }
    products::ModalInput* input(const char* name) {
        products::ModalInput* field = shown<products::ModalInput>(QString::fromUtf8(name));
        // Records a failure but returns null instead of stopping, because the helpers built on it
        // return values. setField() and fieldText() both cope with the null.
        if (!field) ADD_FAILURE() << "no field " << name;
        return field;
    }
    void setField(const char* name, const QString& text) {
        if (products::ModalInput* field = input(name)) field->setText(text);
        testsupport::waitUntilQuiet();
    }
    QString fieldText(const char* name) {
        products::ModalInput* field = input(name);
        // A missing field gives a text that no test expects, so it can't be mistaken for a field
        // that is there and empty.
        return field ? field->text() : QStringLiteral("<none>");
    }
    using testsupport::ConsoleTest::press;  // by name, waiting for the button
    // This overload takes a plain literal, looks once and returns nothing. The inherited one takes
    // a QString, waits for the button and returns a result to assert. The using line above is
    // needed because declaring this one would otherwise hide it, so the type of the argument
    // decides which one a call gets.
    void press(const char* name) {
        auto* b = shown<KitPressable>(QString::fromUtf8(name));
        if (!b) ADD_FAILURE() << "no button " << name;
        else b->activate();
    }
    // The purchase's result or success modal on show: its title, or "".
    QString modalTitle() { return testsupport::purchaseModalTitle(app.get()); }
    // Empty while no such button is on show, so a comparison with the expected label fails without
    // a crash.
    QString modalButtonLabel(const char* name) {
        auto* b = shown<AppActionButton>(QString::fromUtf8(name));
        return b ? b->label() : QString();
    }
    // The buy button of the i-th pack on show.
    KitPressable* packBuy(int i) {
        // The packs are taken in the order shown, which the tests below rely on: 0 is the pack of
        // 1000 points, 1 that of 5000 and 2 that of 20000. An index past the end gives null.
        const QList<QWidget*> packs = allShown<QWidget>(QStringLiteral("gymPointsPack"));
        return i < packs.size() ? packs.at(i)->findChild<KitPressable*>(QStringLiteral("gymPointsPackBuy")) : nullptr;
    }
    bool openPoints() {
        screen()->pointsChip()->activate();
        return testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }) && testsupport::waitUntilQuiet();
    }
    // "Paga" on the checkout page, as the browser sends it; the HTTP status.
    static int payPage(const QUrl& page) {
        // Stands in for the person's browser with a network manager of its own, so the payment
        // goes to the backend without passing through the program. The program has to find out by
        // itself, from the balance.
        QNetworkAccessManager browser;
        QUrl pay = page;
        pay.setPath(pay.path() + QStringLiteral("/pay"));
        QNetworkRequest request(pay);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = browser.post(request, QByteArray());
        const bool done = testsupport::waitUntil([&] { return reply->isFinished(); });
        // Status 0 means that no answer came in time. The reply is then aborted and deleted while
        // the manager, a local that is destroyed on return, still exists.
        const int status = done ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        reply->abort();
        delete reply;
        return status;
    }
    // Read from the fake gym's own record, not from the screen, so a test can compare what the
    // backend holds with what the sheet claims.
    qint64 points() { return fake::gymPointsBalance(backend.gym(), QStringLiteral("g1")); }
    // The keys the checkout requests from `from` on carried.
    QStringList checkoutKeys(int from = 0) {
        // `from` is the number of checkout requests made before the step under test. Skipping them
        // leaves the keys of one purchase, even though the backend goes on recording across the
        // cases of a loop.
        QStringList keys;
        for (const fake::RecordedRequest& r : backend.requests("POST", "/api/gym-points/checkout").mid(from))
            keys << r.jsonObject().value("idempotency_key").toString();
        return keys;
    }
    void nothingClosesThePurchaseWhileItsCheckoutIsOnTheWire(QSize size);
    // Whether the open sheet and its dimmed barrier lie over the shell's
    // bottom bar (taps there land on them, never on the bar) and the sheet
    // shows its whole content: nothing of it is cut at its bottom edge.
    bool coversTheBottomBar(const char* sheetName) {
        QWidget* bar = app->findChild<QWidget*>(QStringLiteral("proBottomBar"));
        QWidget* sheet = nullptr;
        if (!bar || !bar->isVisible() ||
            !testsupport::waitUntil([&] { return (sheet = shown<QWidget>(QString::fromUtf8(sheetName))) != nullptr; }))
            return false;
        QWidget* top = bar->window();
        const auto overBar = [&](QPoint inBar) {
            // Asks the window which widget lies on top at a point of the bar. That is what a tap
            // would reach, so it shows the stacking as a person meets it and not merely that the
            // two rectangles overlap.
            QWidget* hit = top->childAt(top->mapFromGlobal(bar->mapToGlobal(inBar)));
            // childAt() sees the children of one window only, so the sheet must belong to the same
            // window as the bar for the answer to mean anything. The hit then has to be the dimmed
            // barrier or something inside the sheet.
            return hit && !bar->isAncestorOf(hit) && hit != bar && sheet->window() == top &&
                   (hit->objectName() == QLatin1String("overlayBarrier") || sheet->isAncestorOf(hit));
        };
        return testsupport::waitUntilAdvancing(clock, [&] {
            // The frame around the sheet is what cuts it off. Comparing both rectangles in window
            // coordinates catches a sheet taller than its frame, whose last controls couldn't be
            // seen.
            QWidget* frame = sheet->parentWidget();
            const QRect shown = frame ? QRect(frame->mapTo(top, QPoint()), frame->size()) : QRect();
            const QRect content(sheet->mapTo(top, QPoint()), sheet->size());
            // Two points are probed, one near the left end of the bar and one at its centre,
            // because a sheet narrower than the bar leaves the sides to the barrier. Everything is
            // tried again until it holds, as the sheet may still be moving into place.
            return overBar(QPoint(bar->width() / 10, bar->height() / 2)) && overBar(bar->rect().center()) &&
                   shown.contains(content);
        });
    }
};

TEST_F(OwnerGymChallengesTest, ProductsZoneChipDocksTheChallengesAndTheOwnerStripHasTheTab) {
    ASSERT_TRUE(signedIn());
    QWidget* chip = nullptr;
    // The chip is waited for because signing in ends at the dashboard's address, and the products
    // zone may fill in later than that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (chip = shown<QWidget>(QStringLiteral("productsChallengesChip"))) != nullptr; }));
    click(chip);
    ASSERT_TRUE(loaded());
    SidePanelHostView* panel = openSidePanelHost();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->current(), SidePanel::sfide);
    EXPECT_TRUE(screen()->property("docked").toBool());
    QStringList tabs;
    for (const SidePanelSwitcher::Tab& t : panel->switcher()->tabs()) tabs << sidePanelName(t.kind);
    EXPECT_TRUE(tabs.contains(QStringLiteral("SidePanel.sfide")));
    // Milano's four challenges in the order received, with their lines.
    ASSERT_TRUE(screen()->challenges().rows.has_value());
    EXPECT_EQ(screen()->challenges().rows->size(), 4);
    EXPECT_EQ(shownRows(challenges()), 4);
    EXPECT_EQ(menuLabels(QStringLiteral("501")), (QStringList{"Modifica", "Disattiva", "Elimina"}));
    // 504 is closed, so it can only be deleted; 501 is open and has the full menu. This ties the
    // table of rows to the records the fake gym really serves.
    EXPECT_EQ(menuLabels(QStringLiteral("504")), (QStringList{"Elimina"}));
    EXPECT_EQ(screen()->pointsChip()->shownText(), QStringLiteral("1200"));
}

TEST_F(OwnerGymChallengesTest, BelowNineHundredPixelsTheChallengesAreAPage) {
    // At 860 pixels the same opener gives a page: there is no side panel host, and the screen's
    // "docked" property is false. The four rows show that the data doesn't depend on the form.
    ASSERT_TRUE(opened(QSize(860, 760)));
    EXPECT_EQ(openSidePanelHost(), nullptr);
    EXPECT_FALSE(screen()->property("docked").toBool());
    EXPECT_EQ(shownRows(challenges()), 4);
}

// For a screen reader (and the walks) each painted row is an item read as it
// shows, followed by its buttons named with the row; their press does what a
// click does, and a completion being confirmed offers no second press. The
// editor's fields are named by their labels.
TEST_F(OwnerGymChallengesTest, EachRowAndItsButtonsAreItemsThatAScreenReaderReadsAndPresses) {
    ASSERT_TRUE(opened());
    tapSegment(1);
    ASSERT_EQ(shownRows(completions()), 3);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(completions());
    ASSERT_TRUE(view);
    // The rows are painted by one widget, so these items exist for accessibility alone. Each
    // completion contributes three in a row, itself, Rifiuta and Conferma, so row r starts at
    // child 3 × r.
    ASSERT_EQ(view->childCount(), 3 * 3) << "each completion, its Rifiuta and its Conferma";
    const GymChallengeListView::Row first = completions()->rows().first();
    ASSERT_GE(first.parts.size(), 1);
    struct Case {
        int child;
        QAccessible::Role role;
        QString name;
    };
    // The row reads as its title and all its parts, while a button adds only the title and the
    // first part to its verb. Several buttons share the word "Conferma", and someone who hears
    // just the button still has to know whose request it is.
    const Case cases[] = {
        {0, QAccessible::ListItem, (QStringList{first.title} + first.parts).join(QStringLiteral(", "))},
        {1, QAccessible::Button, QStringLiteral("Rifiuta: %1, %2").arg(first.title, first.parts.first())},
        {2, QAccessible::Button, QStringLiteral("Conferma: %1, %2").arg(first.title, first.parts.first())},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* item = view->child(c.child);
        ASSERT_TRUE(item) << c.child;
        EXPECT_EQ(item->role(), c.role) << c.child;
        EXPECT_EQ(item->text(QAccessible::Name), c.name) << c.child;
    }
    const QString confirmPath = QStringLiteral("/api/gym-challenges/completions/%1/confirm").arg(first.id);
    // The answer is held back so that the busy state lasts long enough to be looked at. The last
    // argument limits the script to one request; later ones reach the fake gym again.
    backend.script("POST", confirmPath, fake::Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    QAccessibleInterface* confirm = view->child(2);
    ASSERT_TRUE(confirm->actionInterface());
    ASSERT_TRUE(confirm->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    confirm->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(backend.waitForRequests("POST", confirmPath, 1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen()->isBusy(first.id); }));
    // The child is asked for again instead of using the pointer from before the press, so its
    // state is read from the row as it is now.
    EXPECT_TRUE(view->child(2)->state().disabled) << "busy: no second confirmation";
    backend.releaseHeld();
    ASSERT_TRUE(loaded());

    // A challenge's "Azioni" opens its menu.
    tapSegment(0);
    ASSERT_GT(shownRows(challenges()), 0);
    QAccessibleInterface* mine = QAccessible::queryAccessibleInterface(challenges());
    // A challenge has two items, the row and its "Azioni" button, so the button of row r is child
    // 2 × r + 1.
    ASSERT_EQ(mine->childCount(), 2 * challenges()->rowCount());
    // "10 allenamenti" has no winner yet: its "Modifica" opens the editor at once.
    int row = -1;
    // Searched by title so that the test doesn't depend on the position of the challenge in the
    // list. A row left at -1 stops the test before a wrong child is asked for.
    for (int i = 0; i < challenges()->rowCount(); ++i)
        if (challenges()->rows().at(i).title == QStringLiteral("10 allenamenti")) row = i;
    ASSERT_GE(row, 0);
    QAccessibleInterface* actions = mine->child(2 * row + 1);
    EXPECT_EQ(actions->role(), QAccessible::Button);
    EXPECT_EQ(actions->text(QAccessible::Name), QStringLiteral("Azioni: 10 allenamenti"));
    ASSERT_TRUE(actions->actionInterface());
    actions->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QWidget* edit = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (edit = testsupport::menuEntryLabelled(app.get(), QStringLiteral("Modifica"))) != nullptr; }));
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    // The editor's fields are read by the labels above them.
    const std::pair<const char*, const char*> fields[] = {{"gymChallengeTitle", "Titolo"},
                                                          {"gymChallengeDescription", "Descrizione"},
                                                          {"gymChallengeReward", "Gemme in premio"}};
    for (const auto& [object, label] : fields) {
        products::ModalInput* field = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (field = shown<products::ModalInput>(QString::fromLatin1(object))) != nullptr; }))
            << object;
        // A field wraps either a one-line editor or a text area, and the description uses the same
        // type as the title. The name has to be on the inner editor, since that is the widget that
        // takes the focus and that a screen reader announces.
        QWidget* editor = field->line() ? static_cast<QWidget*>(field->line()) : static_cast<QWidget*>(field->area());
        ASSERT_TRUE(editor) << object;
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(editor);
        ASSERT_TRUE(text) << object;
        EXPECT_EQ(text->role(), QAccessible::EditableText) << object;
        EXPECT_EQ(text->text(QAccessible::Name), QString::fromUtf8(label)) << object;
    }
    closeTopModalEntryForTest();
}

TEST_F(OwnerGymChallengesTest, ADoubleTapConfirmsOnceAndBothListsReload) {
    ASSERT_TRUE(opened());
    tapSegment(1);
    ASSERT_EQ(shownRows(completions()), 3);
    const QString confirmPath = QStringLiteral("/api/gym-challenges/completions/cc-1/confirm");
    // Holding the answer back keeps the first confirmation under way while the second is tried.
    // Without it the row could be free again before the second call, and the test would prove
    // nothing.
    backend.script("POST", confirmPath, fake::Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    ASSERT_TRUE(tap(completions(), QStringLiteral("cc-1"), GymChallengeListView::Part::confirm));
    // The second tap reaches the screen while the first waits.
    platform::runDetached(screen()->_confirm(QStringLiteral("cc-1"), true));
    ASSERT_TRUE(backend.waitForRequests("POST", confirmPath, 1));
    EXPECT_TRUE(screen()->isBusy(QStringLiteral("cc-1")));
    // The spinner carries the id of the completion it belongs to. Checking it shows that the wait
    // is marked on the row that was tapped and not just somewhere in the list.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QWidget* spinner = completions()->findChild<QWidget*>(QStringLiteral("gymCompletionSpinner"));
        return spinner && spinner->property("completionId").toString() == QStringLiteral("cc-1");
    }));
    // The other button goes too. Otherwise a request could be rejected while its confirmation is
    // still on the way.
    EXPECT_TRUE(completions()->partRect(completions()->indexOf(QStringLiteral("cc-1")), GymChallengeListView::Part::reject).isEmpty());
    // Cleared before the answer is let go, so the counts below cover just what the answer causes:
    // one read of each list, and no further POST from the second tap.
    backend.clearRequests();
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QString::fromUtf8("Confermato ✓"); }));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(backend.count("POST", confirmPath), 0);  // nothing sent again
    EXPECT_EQ(backend.count("GET", "/api/gym-challenges/admin"), 1);
    EXPECT_EQ(backend.count("GET", "/api/gym-challenges/admin/pending"), 1);
    EXPECT_FALSE(screen()->isBusy(QStringLiteral("cc-1")));
    EXPECT_EQ(backend.requests("POST", confirmPath).size(), 0);

    // A rejection sends approve false and says so.
    ASSERT_TRUE(tap(completions(), QStringLiteral("cc-2"), GymChallengeListView::Part::reject));
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QStringLiteral("Rifiutato"); }));
    const QList<fake::RecordedRequest> sent = backend.requests("POST", "/api/gym-challenges/completions/cc-2/confirm");
    ASSERT_EQ(sent.size(), 1);
    // Both decisions use the same address, and "approve" in the body is what tells them apart. A
    // rejection carries an idempotency key as well.
    EXPECT_EQ(sent.first().jsonObject().value("approve"), QJsonValue(false));
    EXPECT_FALSE(sent.first().jsonObject().value("idempotency_key").toString().isEmpty());
    ASSERT_TRUE(loaded());
    EXPECT_EQ(completions()->indexOf(QStringLiteral("cc-2")), -1);
    EXPECT_EQ(shownRows(completions()), 2);  // the held answer above never reached the gym
}

TEST_F(OwnerGymChallengesTest, RefusedConfirmationsSayErrorAndFreeTheRow) {
    ASSERT_TRUE(opened());
    tapSegment(1);
    const QString path = QStringLiteral("/api/gym-challenges/completions/cc-3/confirm");
    for (const fake::Reply& refusal : {fake::Reply::detail(400, QStringLiteral("Già confermata")), fake::Reply::detail(409, QStringLiteral("Sfida chiusa"))}) {
        // The expected reason is taken from the refusal itself, so the toast is compared with what
        // this backend answer said and the loop needs no second list of texts.
        const QString reason = QJsonDocument::fromJson(refusal.body).object().value("detail").toString();
        backend.script("POST", path, refusal, 1);
        ASSERT_TRUE(tap(completions(), QStringLiteral("cc-3"), GymChallengeListView::Part::confirm));
        ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QStringLiteral("Errore: ") + reason; }));
        // A refusal is a known outcome: the backend answered and nothing was given. The row is
        // therefore freed at once, which the second turn of the loop needs to tap it again.
        // Compare this with a lost answer, where the row stays busy until it has been verified.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !screen()->isBusy(QStringLiteral("cc-3")); }));
        testsupport::waitUntilQuiet();
        closeTopModalEntryForTest();
    }
    EXPECT_EQ(shownRows(completions()), 3);
}

// The points of a confirmation go once: a reply lost after sending is "Esito
// non confermato" (never "Errore"), the row sends nothing more, and
// "Verifica" reads the requests waiting for a confirmation to settle it; a
// confirmation that never arrived is sent again with the same key.
TEST_F(OwnerGymChallengesTest, ALostConfirmationIsNotKnownAndVerificaSettlesItFromThePendingRequests) {
    using Way = testsupport::LostReply::Way;
    ASSERT_TRUE(opened());
    tapSegment(1);
    ASSERT_EQ(shownRows(completions()), 3);
    // The store that the running program itself uses, read through the session's container. The
    // test can thus follow a key from the moment it is sent until it is dropped.
    const std::shared_ptr<MoneyIntentStore> store = session->container().read(moneyIntentsProvider);
    const struct {
        Way way;
        const char* id;
    } cases[] = {{Way::droppedAfterApplying, "cc-1"}, {Way::badGatewayAfterApplying, "cc-2"}, {Way::droppedBeforeHandling, "cc-3"}};
    // Counts down as the requests are settled, 3, 2, 1, 0: each turn ends with its own completion
    // gone, whether it was applied at first or only at the second attempt.
    int left = 3;
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        SCOPED_TRACE(id.toStdString());
        const QString path = QStringLiteral("/api/gym-challenges/completions/") + id + QStringLiteral("/confirm");
        const QString intent = QStringLiteral("challenge-completion/") + id;
        // Has to exist before the tap, since it arranges how the answer to this one request gets
        // lost. It also follows the keys sent to that address, and belongs to a single turn of the
        // loop.
        const testsupport::LostReply lost(backend, QStringLiteral("POST"), path, c.way);
        ASSERT_TRUE(tap(completions(), id, GymChallengeListView::Part::confirm));
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeUnconfirmed")) != nullptr; }));
        EXPECT_TRUE(anyLabelReads(QStringLiteral("Esito non confermato")));
        EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
        if (c.way == Way::droppedAfterApplying) keepShotSizes(QStringLiteral("gym-challenge-unconfirmed"));
        const QString key = lost.onlyKeySent();
        ASSERT_FALSE(key.isEmpty());
        // The key is kept under the name of the completion while the outcome is unknown. That is
        // what lets a later attempt carry the same key, so the backend can recognise a
        // confirmation it has already applied.
        ASSERT_TRUE(store->find(intent).has_value());
        EXPECT_EQ(store->find(intent)->key, key);
        // The row stays busy: a tap sends nothing while the outcome is not known.
        platform::runDetached(screen()->_confirm(id, true));
        testsupport::waitUntilQuiet();
        // Asks again for the one key sent so far after a second call to confirm. A call that had
        // made a key of its own would show here.
        EXPECT_EQ(lost.onlyKeySent(), key);

        ASSERT_TRUE(press(QStringLiteral("gymChallengeVerify")));
        // In the first two cases the backend applied the confirmation, so the request is missing
        // from the pending ones and "Verifica" reports it as confirmed. In the third it never
        // arrived: the request is still pending, the row is freed, and another tap has to finish
        // the job.
        if (lost.made()) {
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return toastText() == QStringLiteral("Verificato: la sfida risulta confermata, con i suoi punti."); }));
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Verificato: la richiesta non risulta gestita")); }));
            ASSERT_TRUE(loaded());
            EXPECT_EQ(shown<QWidget>(QStringLiteral("gymChallengeUnconfirmed")), nullptr);
            ASSERT_TRUE(tap(completions(), id, GymChallengeListView::Part::confirm));
            ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QString::fromUtf8("Confermato ✓"); }));
        }
        ASSERT_TRUE(loaded());
        lost.expectSettledWith(key);
        // Once the outcome is known the key has done its work and is dropped. One left behind
        // would make the program treat the completion as still open.
        EXPECT_FALSE(store->contains(intent));
        EXPECT_EQ(shown<QWidget>(QStringLiteral("gymChallengeUnconfirmed")), nullptr);
        EXPECT_EQ(completions()->indexOf(id), -1);
        EXPECT_EQ(shownRows(completions()), --left);
        clock.advance(6000);  // the toast goes
        testsupport::waitUntilQuiet();
    }
}

TEST_F(OwnerGymChallengesTest, AFailedLoadShowsRetryNotAnEmptyList) {
    backend.script("GET", "/api/gym-challenges/admin", fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    // Two kinds of failure at once: the first list gets an answer with a reason to show, the
    // second gets no answer at all. The first script is used up by one request, while this one has
    // no limit and lasts until clearScripts().
    backend.script("GET", "/api/gym-challenges/admin/pending", fake::Reply::dropped());  // offline until cleared
    ASSERT_TRUE(opened());
    // A list that couldn't be read must not claim to be empty, because an owner would take that
    // for the truth. The same is checked for the requests below.
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Nessuna sfida pubblicata")));
    auto* error = shown<LoadErrorView>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->heading(), QStringLiteral("Impossibile caricare le sfide"));
    EXPECT_EQ(error->message(), QStringLiteral("Database non raggiungibile"));
    tapSegment(1);
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Nessuna richiesta da confermare")));
    ASSERT_NE(shown<LoadErrorView>(), nullptr);
    EXPECT_EQ(shown<LoadErrorView>()->heading(), QStringLiteral("Impossibile caricare le richieste"));
    ASSERT_NE(shown<LoadErrorView>()->retryButton(), nullptr);
    // The scripts go before the retry is pressed. The dropped reply would otherwise still be in
    // force and the new load would fail as well.
    backend.clearScripts();
    shown<LoadErrorView>()->retryButton()->activate();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(shownRows(completions()), 3);
    tapSegment(0);
    // "Riprova" was pressed on the requests alone, and the challenges, whose first load had failed
    // too, are now there without a retry of their own.
    EXPECT_EQ(shownRows(challenges()), 4);
}

TEST_F(OwnerGymChallengesTest, OnlyTheNewestLoadIsApplied) {
    ASSERT_TRUE(opened());
    // An older load that answers last must not bring back what a newer one replaced.
    backend.script("GET", "/api/gym-challenges/admin",
                   fake::Reply::json(QJsonObject{{"challenges", QJsonArray{QJsonObject{{"id", 1}, {"title", "Vecchia"}, {"active", true}}}}})
                       .heldBack(),
                   1);
    screen()->_reload();
    // The held answer serves one request, and it has to be the older load. Waiting for the second
    // read, the first being the one made on opening, ensures that it has been taken before the
    // newer load starts.
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/gym-challenges/admin", 2));
    screen()->_reload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen()->challenges().loading; }));
    ASSERT_EQ(screen()->challenges().rows->size(), 4);
    // The old answer, with its single challenge "Vecchia", arrives now, after the newer one was
    // applied. If it were accepted the list would drop from 4 rows to 1.
    backend.releaseHeld();
    testsupport::waitUntilQuiet();
    EXPECT_EQ(screen()->challenges().rows->size(), 4);
    EXPECT_FALSE(screen()->challenges().loading);
}

TEST_F(OwnerGymChallengesTest, DeleteAsksWithTheWinnersAndDeactivateSendsAtOnce) {
    ASSERT_TRUE(opened());
    // 504 has 12 winners: the long text; "Annulla" sends nothing.
    ASSERT_TRUE(choose(QStringLiteral("504"), QStringLiteral("Elimina")));
    // 12 is the number of winners in the record of 504, so a match shows that the count was read
    // from that row and put into the question.
    EXPECT_FALSE(dialogText(deleteText(12)).isEmpty());
    ASSERT_TRUE(pressDialog(QStringLiteral("Annulla")));
    EXPECT_EQ(backend.count("DELETE", "/api/gym-challenges/504"), 0);
    ASSERT_TRUE(choose(QStringLiteral("502"), QStringLiteral("Elimina")));
    EXPECT_FALSE(dialogText(deleteText(0)).isEmpty());
    ASSERT_TRUE(pressDialog(QStringLiteral("Elimina")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QStringLiteral("Sfida eliminata"); }));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(backend.count("DELETE", "/api/gym-challenges/502"), 1);
    EXPECT_EQ(shownRows(challenges()), 3);
    // 502's 25 × 20 points come back.
    EXPECT_EQ(fake::gymPointsBalance(backend.gym(), QStringLiteral("g1")), 1200 + 500);

    // Forgets the reads made so far, so that the single GET expected below can be put down to the
    // deactivation.
    backend.clearRequests();
    ASSERT_TRUE(choose(QStringLiteral("503"), QStringLiteral("Disattiva")));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(backend.count("POST", "/api/gym-challenges/503/deactivate"), 1);
    EXPECT_EQ(backend.count("GET", "/api/gym-challenges/admin"), 1);
    // The row changes its menu after the reload: a closed challenge can no longer be edited or
    // deactivated.
    EXPECT_EQ(menuLabels(QStringLiteral("503")), (QStringList{"Elimina"}));

    // A failed deletion says just "Errore", without the backend's detail, unlike a refused
    // confirmation or save. The row has to stay, since the challenge still exists.
    backend.script("DELETE", "/api/gym-challenges/503", fake::Reply::detail(500, QStringLiteral("x")), 1);
    ASSERT_TRUE(choose(QStringLiteral("503"), QStringLiteral("Elimina")));
    ASSERT_TRUE(pressDialog(QStringLiteral("Elimina")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QStringLiteral("Errore"); }));
    EXPECT_EQ(shownRows(challenges()), 3);
}

TEST_F(OwnerGymChallengesTest, EditSendsTheBodyAndARefusalKeepsTheValues) {
    ASSERT_TRUE(opened());
    // 501 has 3 winners: the question first; "Annulla" opens nothing.
    ASSERT_TRUE(choose(QStringLiteral("501"), QStringLiteral("Modifica")));
    EXPECT_FALSE(dialogText(alreadyCompletedText(3)).isEmpty());
    ASSERT_TRUE(pressDialog(QStringLiteral("Annulla")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("gymChallengeEditor")), nullptr);
    ASSERT_TRUE(choose(QStringLiteral("501"), QStringLiteral("Modifica")));
    ASSERT_TRUE(pressDialog(QStringLiteral("Continua")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeEditor")) != nullptr; }));
    testsupport::waitUntilQuiet();
    EXPECT_NE(shown<QWidget>(QStringLiteral("gymChallengeEditorWarning")), nullptr);
    // 10 winners × 50 = 500, all of them counted even though 3 have already won. The 1200 is the
    // free balance, without the points already set aside for this challenge.
    EXPECT_EQ(labelText(QStringLiteral("gymChallengeCost")),
              QStringLiteral("Servono 500 punti in totale (hai 1200 punti). Il saldo si riadatta al salvataggio."));
    // The demo's two confirmers are chosen among the gym's three trainers.
    EXPECT_EQ(labelText(QStringLiteral("gymChallengeSelectedCount")), QStringLiteral("2 selezionati"));
    // 30 winners × 50 gems = 1500 points, more than the 1200 + 350 set aside: the backend refuses.
    setField("gymChallengeWinners", QStringLiteral("40"));
    setField("gymChallengeTitle", QStringLiteral("Squat 100 kg, edizione estiva"));
    testsupport::waitUntilQuiet();
    // The cost follows the field before anything is saved: 40 × 50 = 2000. That is more than the
    // 1200 free points and the 350 set aside for the 7 prizes still open, 1550 together, so the
    // save is refused.
    EXPECT_EQ(labelText(QStringLiteral("gymChallengeCost")),
              QStringLiteral("Servono 2000 punti in totale (hai 1200 punti). Il saldo si riadatta al salvataggio."));
    press("gymChallengeSave");
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText().startsWith(QStringLiteral("Punti insufficienti")); }));
    // The editor stays open after a refusal with both fields as typed, and the save button is free
    // again. Otherwise the owner would have to write everything a second time or couldn't try
    // again.
    ASSERT_NE(shown<QWidget>(QStringLiteral("gymChallengeEditor")), nullptr);
    EXPECT_EQ(fieldText("gymChallengeWinners"), QStringLiteral("40"));
    EXPECT_EQ(fieldText("gymChallengeTitle"), QStringLiteral("Squat 100 kg, edizione estiva"));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("gymChallengeSave"))->isBusy());

    // Other refusals: the reply's "detail" when it has one, else "Errore, riprova"; the values stay.
    const struct {
        fake::Reply reply;
        QString toast;
    } refusals[] = {{fake::Reply::detail(400, QStringLiteral("Titolo già usato da un'altra sfida")), QStringLiteral("Titolo già usato da un'altra sfida")},
                    {fake::Reply::text("Internal Server Error", 500), QStringLiteral("Errore, riprova")},
                    {fake::Reply::dropped(), QStringLiteral("Errore, riprova")}};
    for (const auto& refusal : refusals) {
        // The last two refusals show the same words. If the earlier toast were still there, the
        // check of the next one would pass before its answer had come.
        clock.advance(6000);  // the toast before has gone
        testsupport::waitUntilQuiet();
        backend.script("PUT", "/api/gym-challenges/501", refusal.reply, 1);
        press("gymChallengeSave");
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return testsupport::shownToastText() == refusal.toast; })) << refusal.toast.toStdString();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<AppActionButton>(QStringLiteral("gymChallengeSave"))->isBusy(); }));
        EXPECT_EQ(fieldText("gymChallengeTitle"), QStringLiteral("Squat 100 kg, edizione estiva"));
        clock.advance(6000);
    }

    // Below the winners so far: refused before anything is sent.
    backend.clearRequests();
    // 2 is below the 3 people who have already won. The editor knows that number from the record,
    // so it refuses by itself, and the count of PUT requests stays at 0.
    setField("gymChallengeWinners", QStringLiteral("2"));
    press("gymChallengeSave");
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QStringLiteral("Ci sono già 3 vincitori: non puoi scendere sotto."); }));
    EXPECT_EQ(backend.count("PUT", "/api/gym-challenges/501"), 0);

    // Unlimited, end removed: "max_winners" null, "ends_at" "", the confirmers as chosen.
    click(shown<TintedBox>(QStringLiteral("gymChallengeUnlimited")));
    // Without a limit there is nothing to type, so the field goes away rather than staying as an
    // input that the save would ignore.
    EXPECT_EQ(shown<products::ModalInput>(QStringLiteral("gymChallengeWinners")), nullptr);
    press("gymChallengeEndClear");
    EXPECT_EQ(labelText(QStringLiteral("gymChallengeEndText")), QStringLiteral("Nessuna scadenza"));
    press("gymChallengeSave");
    // The requests were cleared before the attempt with 2 winners, and that one sent nothing. The
    // first PUT recorded is thus the save just pressed.
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/gym-challenges/501", 1));
    ASSERT_TRUE(loaded());
    const QJsonObject body = backend.requests("PUT", "/api/gym-challenges/501").first().jsonObject();
    // The whole object is compared, so an extra key fails as well as a wrong value. The
    // description and the reward weren't touched and are sent all the same: a save carries the
    // full form and not only the changes.
    EXPECT_EQ(body, (QJsonObject{{"title", "Squat 100 kg, edizione estiva"},
                                 {"description", QString::fromUtf8("Un squat completo con 100 kg, davanti a un trainer.")},
                                 {"reward", 50},
                                 {"ends_at", ""},
                                 {"max_winners", QJsonValue::Null},
                                 {"confirmers", QJsonArray{"t-202", "t-203"}}}));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("gymChallengeEditor")), nullptr);
    EXPECT_GE(backend.count("GET", "/api/gym-challenges/admin"), 1);
    const int row = challenges()->indexOf(QStringLiteral("501"));
    ASSERT_GE(row, 0);
    EXPECT_TRUE(challenges()->shownLines(row).join(QLatin1Char(' ')).contains(QStringLiteral("fino a esaurimento")));
}

TEST_F(OwnerGymChallengesTest, AnAutomaticEditSendsNoConfirmersAndTheSelectAllWorksUnderAFilter) {
    ASSERT_TRUE(opened());
    ASSERT_TRUE(choose(QStringLiteral("502"), QStringLiteral("Modifica")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeEditor")) != nullptr; }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("gymChallengeTrainerSearch")), nullptr);
    press("gymChallengeSave");
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/gym-challenges/502", 1));
    ASSERT_TRUE(loaded());
    const QJsonObject body = backend.requests("PUT", "/api/gym-challenges/502").first().jsonObject();
    EXPECT_FALSE(body.contains("confirmers"));
    EXPECT_EQ(body.value("max_winners"), QJsonValue(25));
    // Ten characters is the length of a plain date such as 2026-03-07. The length is checked and
    // not the date itself.
    EXPECT_EQ(body.value("ends_at").toString().size(), 10);

    // Five trainers, a search listing two: "Seleziona tutti" selects all five.
    QJsonArray five;
    for (const char* n : {"marco.b", "paolo", "silvia", "marco.r", "anna"}) five.append(QJsonObject{{"id", QString::fromUtf8(n)}, {"username", QString::fromUtf8(n)}});
    backend.script("GET", "/api/gym-challenges/trainers", fake::Reply::json(QJsonObject{{"trainers", five}}), 1);
    ASSERT_TRUE(choose(QStringLiteral("501"), QStringLiteral("Modifica")));
    ASSERT_TRUE(pressDialog(QStringLiteral("Continua")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeTrainerSearch")) != nullptr; }));
    // The keys go to the line inside the search field, as typing would, so the filter reacts to
    // real input events.
    QTest::keyClicks(shown<QWidget>(QStringLiteral("gymChallengeTrainerSearch"))->findChild<QLineEdit*>(), QStringLiteral("marco"));
    testsupport::waitUntilQuiet();
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("gymChallengeTrainer")).size(), 2);
    click(shown<TintedBox>(QStringLiteral("gymChallengeSelectAll")));
    // The count reads 5, neither the 2 rows in view nor 7 with the earlier confirmers t-202 and
    // t-203 added, which aren't among the trainers of this answer.
    EXPECT_EQ(labelText(QStringLiteral("gymChallengeSelectedCount")), QStringLiteral("5 selezionati"));
    EXPECT_EQ(shown<TintedBox>(QStringLiteral("gymChallengeSelectAll"))->property("label").toString(), QStringLiteral("Deseleziona tutti"));
}

TEST_F(OwnerGymChallengesTest, TheDatePickerOpensOnTodayForAnEndAlreadyPast) {
    // A challenge whose stored end is before today, the first day offered.
    QJsonObject past{{"id", 900}, {"title", "Vecchia"}, {"active", true}, {"verification", "auto"}, {"target", 3}, {"reward", 1},
                     {"max_winners", 5}, {"ends_at", core::currentDate().addDays(-30).toString(Qt::ISODate)}};
    // Scripted before the screen opens, because the first load has to find this challenge. The end
    // is reckoned from the current date, so it stays 30 days in the past whenever the test runs.
    backend.script("GET", "/api/gym-challenges/admin", fake::Reply::json(QJsonObject{{"challenges", QJsonArray{past}}}), 1);
    ASSERT_TRUE(opened());
    ASSERT_TRUE(choose(QStringLiteral("900"), QStringLiteral("Modifica")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeEndRow")) != nullptr; }));
    click(shown<QWidget>(QStringLiteral("gymChallengeEndRow")));
    AppDatePicker* picker = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (picker = shown<AppDatePicker>()) != nullptr; }));
    // Opening on the stored date would select a day the picker doesn't offer. This is the rule of
    // pickerInitial seen through the real dialog.
    EXPECT_EQ(picker->selected(), core::currentDate());
}

TEST_F(OwnerGymChallengesTest, BuyingPointsOpensOnlyTheCheckoutAddress) {
    QList<QUrl> opened;
    // Takes the place of the system's browser: it notes the address and reports success. Nothing
    // leaves the test, and the list shows what would have been opened and how often.
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The local list has the same name as the fixture's method, so the method has to be called
    // through this->.
    ASSERT_TRUE(this->opened());
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen()->pointsChip()->balance().has_value(); }));
    screen()->pointsChip()->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }));
    EXPECT_NE(shown<QWidget>(QStringLiteral("gymPointsPage")), nullptr);  // wider than 1024: a page
    EXPECT_EQ(labelText(QStringLiteral("gymPointsBalance")), QStringLiteral("1200 punti"));
    QList<QLabel*> lines = allShown<QLabel>(QStringLiteral("gymPointsPackLine"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1)->text(), QString::fromUtf8("Il più scelto · 4,00 € / 1000"));
    QList<QWidget*> packs = allShown<QWidget>(QStringLiteral("gymPointsPack"));
    ASSERT_EQ(packs.size(), 3);
    // The middle pack, which is why the body further down must name "points_5000". The row's text
    // and the pack sent are checked separately, so a mix-up between rows would show.
    packs.at(1)->findChild<KitPressable*>(QStringLiteral("gymPointsPackBuy"))->activate();
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/gym-points/checkout", 1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.isEmpty(); }));
    const QJsonObject sent = backend.requests("POST", "/api/gym-points/checkout").first().jsonObject();
    EXPECT_EQ(sent.value("pack").toString(), QStringLiteral("points_5000"));
    EXPECT_FALSE(sent.value("idempotency_key").toString().isEmpty()) << "the purchase's one key";
    // The pack and the key are all that is sent. The price and the points aren't part of the
    // request, so it is up to the backend to know them.
    EXPECT_EQ(sent.size(), 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().host(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(opened.first().path().startsWith(QStringLiteral("/demo/gym-points-checkout/")));
    // "Annulla" on the open page ends the purchase, unpaid.
    ASSERT_TRUE(press(QStringLiteral("purchaseOverlayCancel")));
    // Moves the clock on after "Annulla" so that the purchase can notice it and end. buying()
    // without a value is the sign that another pack can be bought.
    clock.advance(1500);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<GymPointsBody>()->buying().has_value(); }));

    // An address the program does not hand out, or none: nothing opens, and the purchase did not start.
    const struct {
        QString answer;
        QString says;
    } refused[] = {{QStringLiteral("http://pay.example.com/x"), QStringLiteral("Impossibile aprire la pagina di pagamento.")},
                   {QStringLiteral(""), QStringLiteral("Sessione di pagamento non disponibile.")}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.answer.toStdString());
        // The answer is a success in HTTP terms, yet its address can't be used. The first case
        // points to another host than the backend's, the second is empty, and each has its own
        // message.
        backend.script("POST", "/api/gym-points/checkout", fake::Reply::json(QJsonObject{{"checkout_url", r.answer}}), 1);
        packBuy(0)->activate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Pagamento non riuscito"); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QLabel>(QStringLiteral("purchaseResultMessage")) != nullptr; }));
        EXPECT_EQ(labelText(QStringLiteral("purchaseResultMessage")), r.says);
        ASSERT_TRUE(press(QStringLiteral("purchaseResultClose")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<GymPointsBody>()->buying().has_value(); }));
        // Names are searched by prefix and only those of the 1000 point pack are looked at. That
        // is the pack both refused attempts were for, while the purchase cancelled earlier was for
        // another one.
        for (const QString& intent : session->container().read(moneyIntentsProvider)->names(QStringLiteral("purchase/gym-points/")))
            EXPECT_FALSE(intent.endsWith(QStringLiteral("/points_1000"))) << "nobody was shown that checkout: its key ends";
    }
    // Still the one address from the first purchase, so neither of the refused answers reached the
    // browser.
    EXPECT_EQ(opened.size(), 1);
}

// The checkout of a pack whose answer is lost (made, then the answer dropped
// or a 502; not made: the request dropped, or a 503) is not known, never
// failed: "Esito non confermato" with "Verifica", which looks the key up.
// Made, the checkout it made opens; not made, it is asked for again with the
// same key. Paid on its page, the points arrive once and the sheet shows them.
TEST_F(OwnerGymChallengesTest, ALostCheckoutAnswerIsNotKnownAndVerificaOpensTheOneCheckoutOfItsKey) {
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(this->opened());
    ASSERT_TRUE(openPoints());
    const QString path = QStringLiteral("/api/gym-points/checkout");
    enum class Lost { droppedAfterMaking, badGatewayAfterMaking, droppedBeforeMaking, unavailableBeforeMaking };
    const struct {
        const char* what;
        Lost lost;
        bool made;
    } cases[] = {{"made, answer dropped", Lost::droppedAfterMaking, true},
                 {"made, 502", Lost::badGatewayAfterMaking, true},
                 {"not made, request dropped", Lost::droppedBeforeMaking, false},
                 {"not made, 503", Lost::unavailableBeforeMaking, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The backend's counters and the balance go on growing through the four cases, so each
        // case notes where it starts and compares differences.
        const int sentBefore = backend.count("POST", path);
        const int appliedBefore = backend.appliedKeys("POST", path);
        const qint64 balanceBefore = points();
        opened.clear();
        // The first two faults let the backend make the checkout and then lose its answer. The two
        // scripts after them answer in its place, so nothing is made. To the program all four look
        // alike: it can't tell whether a checkout exists.
        if (c.lost == Lost::droppedAfterMaking) backend.faultAfterApplying("POST", path, fake::AfterApply::drop);
        if (c.lost == Lost::badGatewayAfterMaking) backend.faultAfterApplying("POST", path, fake::AfterApply::badGateway);
        if (c.lost == Lost::droppedBeforeMaking) backend.script("POST", path, fake::Reply::dropped(), 1);
        if (c.lost == Lost::unavailableBeforeMaking) backend.script("POST", path, fake::Reply::detail(503, QStringLiteral("Riprova")), 1);
        packBuy(0)->activate();
        ASSERT_TRUE(backend.waitForRequests("POST", path, sentBefore + 1));
        ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Esito non confermato"); }))
            << "not known, never failed; toast: " << toastText().toStdString();
        // What is read next: the button, shown with the dialog that holds it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppActionButton>(QStringLiteral("purchaseResultRetry")) != nullptr; }));
        EXPECT_EQ(modalButtonLabel("purchaseResultRetry"), QStringLiteral("Verifica"));
        if (c.lost == Lost::droppedAfterMaking) keepShot(QStringLiteral("gym-points-unconfirmed.png"));
        EXPECT_TRUE(opened.isEmpty());
        // The purchase still counts as under way while its outcome is unknown, and it remembers
        // which pack it was for.
        EXPECT_EQ(shown<GymPointsBody>()->buying(), std::optional<QString>(QStringLiteral("points_1000")));
        const QString key = checkoutKeys(sentBefore).value(0);
        ASSERT_FALSE(key.isEmpty());

        ASSERT_TRUE(press(QStringLiteral("purchaseResultRetry")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
        // Read as not paid, and nobody saw the lost checkout's page: asked for again with its key.
        EXPECT_EQ(backend.count("POST", path) - sentBefore, 2) << "asked for again once the purchase read as not paid";
        for (const QString& k : checkoutKeys(sentBefore)) EXPECT_EQ(k, key) << "every sending with the one key";
        // appliedKeys counts keys and not requests. Two requests were sent in each case, but one
        // checkout was made, because the second carried the first one's key. A new key would give
        // 2 where the first attempt had been applied.
        EXPECT_EQ(backend.appliedKeys("POST", path) - appliedBefore, 1) << "one checkout made";

        EXPECT_EQ(payPage(opened.first()), 200);
        // The payment happened outside the program, so the clock is moved on for it to read the
        // balance again. The success modal comes from the points it finds there.
        clock.advance(1500);
        ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Punti acquistati!"); }));
        EXPECT_EQ(points() - balanceBefore, 1000) << "the pack's points, once";
        EXPECT_EQ(labelText(QStringLiteral("gymPointsBalance")), QString::number(points()) + QStringLiteral(" punti"));
        ASSERT_TRUE(press(QStringLiteral("purchaseSuccessButton")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<GymPointsBody>()->buying().has_value(); }));
        EXPECT_TRUE(session->container().read(moneyIntentsProvider)->names(QStringLiteral("purchase/gym-points/")).isEmpty())
            << "paid: the purchase's key ends";
        // Removes what this case arranged, so that the next one starts with a backend that answers
        // normally.
        backend.clearScripts();
    }
}

// A purchase whose checkout's answer was lost, then left ("Chiudi", the page
// closed; the program perhaps stopped and started again, the key read back
// from the disk): the same pack tapped again opens on "Esito non
// confermato". "Verifica" reads the balance and, the points not there (and
// the lost checkout's page seen by nobody), asks for the checkout again
// with the first key: the backend answers with the one it made. Paid there,
// the points arrive once.
TEST_F(OwnerGymChallengesTest, ALeftPurchaseIsTakenUpByItsKeyWhenThePackIsTappedAgain) {
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString path = QStringLiteral("/api/gym-points/checkout");
    // The same story twice: first with the program still running, where the key is at hand, then
    // after a restart, where it can only come from what was stored.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "reopened");
        ASSERT_TRUE(this->opened());
        ASSERT_TRUE(openPoints());
        const int sentBefore = backend.count("POST", path);
        const int appliedBefore = backend.appliedKeys("POST", path);
        const qint64 balanceBefore = points();
        opened.clear();
        backend.faultAfterApplying("POST", path, fake::AfterApply::drop);
        packBuy(2)->activate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Esito non confermato"); }));
        const QString key = checkoutKeys(sentBefore).value(0);
        ASSERT_FALSE(key.isEmpty());
        ASSERT_TRUE(press(QStringLiteral("purchaseResultClose")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<GymPointsBody>()->buying().has_value(); }));
        popRoute(shown<GymPointsBody>());
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() == nullptr; })) << "left, the purchase closes";
        if (restart) {
            // The widgets go before the session is restarted, so that nothing on screen is still
            // using the old session. Only then is a new window started.
            app.reset();
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            session->restart();
            session->settled();
            startApp();
            // The program comes back to the owner's page without signing in again. That matters
            // here, because the stored purchase belongs to the same person and gym.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == QStringLiteral("/owner"); }));
            platform::runDetached(showGymChallengesPanel(app.get(), session->container()));
            ASSERT_TRUE(loaded());
        }
        ASSERT_TRUE(openPoints());
        packBuy(2)->activate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Esito non confermato"); }));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            for (QLabel* l : app->findChildren<QLabel*>(QStringLiteral("purchaseResultMessage")))
                if (l->text().startsWith(QString::fromUtf8("Hai già avviato il pagamento"))) return true;
            return false;
        })) << "the purchase started before, to be verified first";
        // The tap found the unfinished purchase and asked to verify it. A new request here could
        // have led to a second checkout for points that may already have been paid.
        EXPECT_EQ(backend.count("POST", path) - sentBefore, 1) << "nothing asked for by the tap";
        ASSERT_TRUE(press(QStringLiteral("purchaseResultRetry")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return opened.size() == 1; }));
        EXPECT_EQ(backend.count("POST", path) - sentBefore, 2) << "asked for again, with its key";
        for (const QString& k : checkoutKeys(sentBefore)) EXPECT_EQ(k, key) << "every sending with the one key";
        EXPECT_EQ(backend.appliedKeys("POST", path) - appliedBefore, 1);

        EXPECT_EQ(payPage(opened.first()), 200);
        clock.advance(1500);
        ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Punti acquistati!"); }));
        // The third pack gives 20000 points. Exactly that much more, after two requests and one
        // payment, shows that nothing was credited twice.
        EXPECT_EQ(points() - balanceBefore, 20000) << "the pack's points, once";
        ASSERT_TRUE(press(QStringLiteral("purchaseSuccessButton")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<GymPointsBody>()->buying().has_value(); }));
        EXPECT_TRUE(session->container().read(moneyIntentsProvider)->names(QStringLiteral("purchase/gym-points/")).isEmpty());
        setExternalUrlOpenerForTesting([&](const QUrl& url) {
            opened << url;
            return true;
        });
    }
}

// While the checkout is asked for, nothing closes the page (wide windows) or
// the sheet: neither its close control, nor Escape, nor a close of its route.
// Once the purchase ended, it closes as before.
void OwnerGymChallengesTest::nothingClosesThePurchaseWhileItsCheckoutIsOnTheWire(QSize size) {
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(this->opened(size));
    ASSERT_TRUE(openPoints());
    const QString path = QStringLiteral("/api/gym-points/checkout");
    // A guarded pointer, because the attempts below could destroy the body. It turns null in that
    // case, so the check reports a closed page instead of reading freed memory.
    QPointer<GymPointsBody> body = shown<GymPointsBody>();
    backend.setAnswersHeld(true, path);
    packBuy(1)->activate();
    // Waits until the backend really holds the request. Trying to close any earlier would test a
    // purchase whose checkout hasn't been sent yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 1; }));
    // Each button is held through a guarded pointer for the same reason: activate() could close
    // the page and delete it, and the click after that has to be skipped then.
    for (QPointer<AppCloseButton> close : app->findChildren<AppCloseButton*>(QStringLiteral("gymPointsClose"))) {
        close->activate();
        if (close) click(close);
    }
    testsupport::waitUntilQuiet();
    // Escape goes to the widget that has the focus, as it would from a keyboard, or to the body
    // itself if none has it.
    if (body) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : body.data(), Qt::Key_Escape);
    testsupport::waitUntilQuiet();
    if (body) popRoute(body);
    testsupport::waitUntilQuiet();
    EXPECT_TRUE(body && body->isVisible()) << "closed while its checkout was on the wire";
    // Two steps: new answers are no longer held, then the waiting one is let go. The purchase goes
    // on as if the attempts to close hadn't happened, and its page opens once.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->buying(), std::optional<QString>(QStringLiteral("points_5000")));
    ASSERT_TRUE(press(QStringLiteral("purchaseOverlayCancel")));
    clock.advance(1500);
    ASSERT_TRUE(testsupport::waitUntil([&] { return body && !body->buying().has_value(); }));
    // The same call that had no effect before now closes it, which shows that the block ends with
    // the purchase.
    popRoute(body);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() == nullptr; })) << "closes once the purchase ended";
}

TEST_F(OwnerGymChallengesTest, NothingClosesThePurchasePageWhileItsCheckoutIsOnTheWire) {
    nothingClosesThePurchaseWhileItsCheckoutIsOnTheWire(QSize(1440, 900));
}

TEST_F(OwnerGymChallengesTest, NothingClosesThePurchaseSheetWhileItsCheckoutIsOnTheWire) {
    // At 1000 pixels the purchase is a sheet and at 1440 a page, each with its own way of closing,
    // so the same steps are run on both.
    nothingClosesThePurchaseWhileItsCheckoutIsOnTheWire(QSize(1000, 760));
}

TEST_F(OwnerGymChallengesTest, TheLoopbackPagePaysThePointsForTheRun) {
    ASSERT_TRUE(signedIn());
    // The checkout as the program asks for it, then the page's "Paga".
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    platform::runDetached(showGymChallengesPanel(app.get(), session->container()));
    ASSERT_TRUE(loaded());
    screen()->pointsChip()->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }));
    allShown<QWidget>(QStringLiteral("gymPointsPack")).at(0)->findChild<KitPressable*>(QStringLiteral("gymPointsPackBuy"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.isEmpty(); }));
    // The page on loopback, then its "Paga" twice (a second visit adds nothing).
    QNetworkAccessManager browser;
    // Fetches the page, or posts to it, and returns its text. A request that doesn't finish gives
    // whatever has been read, and the check on the text then fails.
    const auto visit = [&](const QUrl& url, bool post) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = post ? browser.post(request, QByteArray()) : browser.get(request);
        testsupport::waitUntil([&] { return reply->isFinished(); });
        const QByteArray page = reply->readAll();
        reply->deleteLater();
        return QString::fromUtf8(page);
    };
    EXPECT_TRUE(visit(opened.first(), false).contains(QStringLiteral("Paga")));
    QUrl pay = opened.first();
    pay.setPath(pay.path() + QStringLiteral("/pay"));
    EXPECT_TRUE(visit(pay, true).contains(QStringLiteral("Pagamento completato.")));
    visit(pay, true);
    // The first pack's 1000 points on top of 1200, although "Paga" was sent twice: 2200 and not
    // 3200.
    EXPECT_EQ(fake::gymPointsBalance(backend.gym(), QStringLiteral("g1")), 1200 + 1000);
}

TEST_F(OwnerGymChallengesTest, At1025PixelsThePurchaseIsAPageWithItsCloseButton) {
    // Together with the next test this fixes the boundary: 1025 pixels give a page and 1024 a
    // sheet.
    ASSERT_TRUE(opened(QSize(1025, 760)));
    screen()->pointsChip()->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }));
    EXPECT_NE(shown<QWidget>(QStringLiteral("gymPointsPage")), nullptr);
    click(shown<QWidget>(QStringLiteral("gymPointsClose")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() == nullptr; }));
    // Closing the purchase leads back to the challenges, which are still there underneath.
    EXPECT_NE(screen(), nullptr);
}

TEST_F(OwnerGymChallengesTest, OnANarrowWindowThePurchaseIsASheet) {
    ASSERT_TRUE(opened(QSize(1024, 760)));
    screen()->pointsChip()->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("gymPointsPage")), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("gymPointsSheet")), nullptr);
}

// Sheets go over the shell's bottom bar while the screen is docked on a
// window too narrow for the shell's sidebar.
TEST_F(OwnerGymChallengesTest, DockedOnANarrowWindowSheetsCoverTheBottomBar) {
    // 1000 pixels is wide enough to dock the screen, which happens from 900 on, and still narrow
    // enough for the shell to show its bottom bar. Both are needed for the case this test is
    // about.
    ASSERT_TRUE(opened(QSize(1000, 760)));
    ASSERT_TRUE(choose(QStringLiteral("502"), QStringLiteral("Modifica")));
    EXPECT_TRUE(coversTheBottomBar("gymChallengeEditor"));
    // The editor is closed first, or its own barrier would lie over the bar and could make the
    // second check pass for the wrong sheet.
    closeTopModalEntryForTest();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    screen()->pointsChip()->activate();
    EXPECT_TRUE(coversTheBottomBar("gymPointsSheet"));
}

// The way a new owner goes, with pictures when asked for (MOVARA_SCREENSHOT_DIR,
// MOVARA_SCREENSHOT_SIZE=1000x760): "Sfide" from the products zone, a
// completion confirmed, a challenge edited, points bought on the loopback
// page (the browser is a client of this test that pays there).
TEST_F(OwnerGymChallengesTest, AnOwnerConfirmsEditsAndBuysPointsFromTheProductsZone) {
    QSize size(1440, 900);
    const QStringList asked = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    // Both numbers have to be there and positive. Anything else, an unset variable included,
    // leaves the size at 1440 × 900, so an ordinary run doesn't depend on the environment.
    if (asked.size() == 2 && asked.at(0).toInt() > 0 && asked.at(1).toInt() > 0) size = QSize(asked.at(0).toInt(), asked.at(1).toInt());
    // Part of each picture's name, so runs at different sizes don't overwrite one another's
    // pictures.
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QNetworkAccessManager browser;
    QList<QUrl> visited;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        visited << url;
        return true;
    });
    ASSERT_TRUE(signedIn(size));
    QWidget* chip = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (chip = shown<QWidget>(QStringLiteral("productsChallengesChip"))) != nullptr; }));
    // Brings the chip into view within the dashboard, with some room around it, both for the
    // picture and for the real click that follows.
    if (auto* dash = shown<OwnerDashboardScreen>(); dash && dash->body()) dash->body()->ensureWidgetVisible(chip, 0, 80);
    testsupport::waitUntilQuiet();
    settledShot(QStringLiteral("gym-challenges-%1-0-products.png").arg(tag));
    click(chip);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen()->pointsChip()->balance().has_value(); }));
    testsupport::waitUntilQuiet();
    settledShot(QStringLiteral("gym-challenges-%1-1-list.png").arg(tag));

    tapSegment(1);
    settledShot(QStringLiteral("gym-challenges-%1-2-pending.png").arg(tag));
    // No answer is scripted here, so the confirmation reaches the fake gym and changes its
    // records. That is why the challenge can show 4 winners afterwards.
    ASSERT_TRUE(tap(completions(), QStringLiteral("cc-1"), GymChallengeListView::Part::confirm));
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::shownToastText() == QString::fromUtf8("Confermato ✓"); }));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(shownRows(completions()), 2);
    settledShot(QStringLiteral("gym-challenges-%1-3-confirmed.png").arg(tag));

    tapSegment(0);
    // The approval made a fourth winner of "Squat 100 kg".
    EXPECT_TRUE(challenges()->shownLines(challenges()->indexOf(QStringLiteral("501"))).join(QLatin1Char(' ')).contains(QStringLiteral("4/10 vincitori")));
    ASSERT_TRUE(choose(QStringLiteral("502"), QStringLiteral("Modifica")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeEditor")) != nullptr; }));
    // The reward goes from 20 to 30 while the limit stays at 25 winners, so the points set aside
    // for 502 have to grow with the save.
    setField("gymChallengeReward", QStringLiteral("30"));
    settledShot(QStringLiteral("gym-challenges-%1-4-editor.png").arg(tag));
    press("gymChallengeSave");
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymChallengeEditor")) == nullptr; }));
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(challenges()->shownLines(challenges()->indexOf(QStringLiteral("502"))).join(QLatin1Char(' ')).contains(QString::fromUtf8("30 💎")));
    // 25 winners × 10 more gems set aside.
    EXPECT_EQ(fake::gymPointsBalance(backend.gym(), QStringLiteral("g1")), 1200 - 250);

    screen()->pointsChip()->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }));
    testsupport::waitUntilQuiet();
    settledShot(QStringLiteral("gym-challenges-%1-5-points.png").arg(tag));
    allShown<QWidget>(QStringLiteral("gymPointsPack")).at(1)->findChild<KitPressable*>(QStringLiteral("gymPointsPackBuy"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !visited.isEmpty(); }));
    // The browser: the page, then its "Paga".
    QUrl pay = visited.first();
    pay.setPath(pay.path() + QStringLiteral("/pay"));
    QNetworkRequest request(pay);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply* paid = browser.post(request, QByteArray());
    ASSERT_TRUE(testsupport::waitUntil([&] { return paid->isFinished(); }));
    EXPECT_TRUE(QString::fromUtf8(paid->readAll()).contains(QStringLiteral("Pagamento completato.")));
    paid->deleteLater();
    // The next read of the balance finds the points: the purchase ends paid, the sheet shows them.
    clock.advance(1500);
    ASSERT_TRUE(testsupport::waitUntil([&] { return modalTitle() == QStringLiteral("Punti acquistati!"); }));
    // 1200 − 250 for the edit + 5000 for the pack = 5950. The sheet shows the sum of both changes,
    // so it has read the balance again and isn't adding to an old figure.
    EXPECT_EQ(labelText(QStringLiteral("gymPointsBalance")), QStringLiteral("5950 punti"));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("gym-challenges-%1-6-bought.png").arg(tag));
    ASSERT_TRUE(press(QStringLiteral("purchaseSuccessButton")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<GymPointsBody>()->buying().has_value(); }));
    // The purchase opened again shows the points.
    if (QWidget* close = shown<QWidget>(QStringLiteral("gymPointsClose"))) click(close);
    else closeTopModalEntry(shown<GymPointsBody>());  // the sheet lies in the panel's own layer
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() == nullptr; }));
    screen()->pointsChip()->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymPointsBody>() != nullptr; }));
    // A newly opened purchase shows the same balance, so the figure doesn't depend on the sheet
    // that did the buying.
    EXPECT_EQ(labelText(QStringLiteral("gymPointsBalance")), QStringLiteral("5950 punti"));
    testsupport::waitUntilQuiet();
    settledShot(QStringLiteral("gym-challenges-%1-7-paid.png").arg(tag));
}

}  // namespace owner_gym_challenges_test
