// The main pages of every demo account, walked as a person would (each
// branch of the sidebar or of the bottom navigation, wide and compact), show
// dates, numbers and prices the way people read them: no visible text holds
// a machine time stamp such as "2026-12-24T18:00", a decimal point in an
// Italian figure ("63.4 kg", "135.00"), a price written euro first
// ("€135,00" where the screens write "135,00 €") or a word written twice in
// a row ("il il", "del pacchetto Pacchetto 10 sessioni").

#include "app_window_fixture.h"

#include "core/prefs.h"
#include "core/router.h"
#include "providers/auth_notifier.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/trainer/trainer_client_list_view.h"
#include "screens/trainer/trainer_dashboard_screen.h"
#include "support/session_test.h"
#include "support/shown_text.h"
#include "support/test_util.h"
#include "widgets/booking/book_appointment_sheet.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/shell/sidebar_kit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace shown_dates_test {

// Marco, the demo client's trainer, who sells packs and plans.
const QString kDemoTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

// A date, a "T" and a time of day: what a backend's clock writes.
const QRegularExpression& machineStamp() {
    static const QRegularExpression re(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d"));
    return re;
}

// Every text a person can read in the window now: labels, buttons, fields
// and what the widgets that draw their own text tell assistive technology.
QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->visibleRegion().isEmpty()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) out << testsupport::shownText(label);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(w)) out << field->text() << field->placeholderText();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w)) {
            out << a->text(QAccessible::Name) << a->text(QAccessible::Value) << a->text(QAccessible::Description);
        }
    }
    return out;
}

// A figure with one or two decimals after a point, standing alone (not a
// version "1.2.3", a time "18.30.00" or part of a word).
const QRegularExpression& dottedDecimal() {
    static const QRegularExpression re(QStringLiteral("(?<![\\w.,:/])\\d{1,7}\\.\\d{1,2}(?![\\w.,:/])"));
    return re;
}

// The euro sign written before the amount.
const QRegularExpression& euroFirst() {
    static const QRegularExpression re(QString::fromUtf8("€\\s?[-+\\x{2212}]?\\d"));
    return re;
}

// A word of two letters or more written twice in a row, whatever its case.
const QRegularExpression& doubledWord() {
    static const QRegularExpression re(QStringLiteral("(?<!\\p{L})(\\p{L}{2,})\\s+\\1(?!\\p{L})"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// What in one text a person would stumble on; empty when it reads well.
QString faultIn(const QString& text) {
    if (text.contains(machineStamp())) return QStringLiteral("time stamp");
    if (text.contains(dottedDecimal())) return QStringLiteral("decimal point");
    if (text.contains(euroFirst())) return QStringLiteral("euro first");
    if (text.contains(doubledWord())) return QStringLiteral("doubled word");
    return {};
}

// Whether a text beside a label repeats it: the same words, or the label
// again at the head of its value ("Stato" beside "Stato: attivo").
bool repeats(const QString& label, const QString& beside) {
    static const QRegularExpression letters(QStringLiteral("\\p{L}{2}"), QRegularExpression::UseUnicodePropertiesOption);
    const QString a = label.simplified().toCaseFolded();
    const QString b = beside.simplified().toCaseFolded();
    if (a.isEmpty() || !a.contains(letters)) return false;
    return b == a || b.startsWith(a + QLatin1Char(':'));
}

// Labels on one line next to each other (or one right under the other)
// that say the same thing twice.
QStringList repeatedLabels(QWidget* root) {
    struct Shown {
        QRect box;
        QString text;
    };
    QList<Shown> shown;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->visibleRegion().isEmpty()) continue;
        const QString text = testsupport::shownText(label).simplified();
        if (!text.isEmpty()) shown << Shown{QRect(label->mapTo(root, QPoint(0, 0)), label->size()), text};
    }
    QStringList bad;
    for (const Shown& a : shown) {
        for (const Shown& b : shown) {
            if (&a == &b || !repeats(a.text, b.text)) continue;
            const int rowOverlap = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
            const int columnOverlap = std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left());
            const int sideGap = b.box.left() - a.box.right();
            const int belowGap = b.box.top() - a.box.bottom();
            const bool sideBySide = sideGap >= -2 && sideGap <= 48 && rowOverlap >= std::min(a.box.height(), b.box.height()) / 2;
            const bool stacked = belowGap >= -2 && belowGap <= 12 && columnOverlap > 0;
            if (sideBySide || stacked) bad << QStringLiteral("repeated label: ") + a.text.left(60) + QStringLiteral(" | ") + b.text.left(60);
        }
    }
    return bad;
}

QStringList faultsIn(QWidget* root) {
    QStringList bad;
    for (const QString& text : visibleTexts(root))
        if (const QString fault = faultIn(text); !fault.isEmpty()) bad << fault + QStringLiteral(": ") + text.left(160);
    bad << repeatedLabels(root);
    bad.removeDuplicates();
    return bad;
}

class ShownDatesTest : public testsupport::AppWindowTest {
protected:
    // The page has loaded what it asked for and drawn it.
    void settle() {
        testsupport::advanceQuietly(clock, 1500, 100);
        QCoreApplication::processEvents();
    }
    template <typename T>
    QList<T*> visibleNamed(const QString& prefix) {
        QList<T*> out;
        for (T* w : app->findChildren<T*>())
            if (w->isVisible() && w->objectName().startsWith(prefix)) out << w;
        return out;
    }
    template <typename T>
    T* visible(const QString& name) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The branches of the shell shown now: the client's sidebar tabs, the
    // trainer's entries, another professional's navigation rows (never the
    // account card or the sign-out entry).
    QList<SidebarNavItem*> branches(const QString& role) {
        QList<SidebarNavItem*> out;
        if (role == QLatin1String("client") || role == QLatin1String("trainer")) {
            const QString prefix = role == QLatin1String("client") ? QStringLiteral("clientSidebarTab") : QStringLiteral("trainerNav");
            for (int i = 0; i < 8; ++i)
                if (auto* item = visible<SidebarNavItem>(prefix + QString::number(i))) out << item;
            return out;
        }
        auto* frame = visible<ProShellFrame>(QStringLiteral("proShell_") + role);
        return frame ? frame->navItems() : out;
    }
    void expectNoStamps(const QString& where) {
        const QStringList bad = faultsIn(app.get());
        EXPECT_TRUE(bad.isEmpty()) << where.toStdString() << " shows: " << bad.join(QStringLiteral(" | ")).toStdString();
    }
    void press(const QString& name) {
        KitPressable* button = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (button = visible<KitPressable>(name)) != nullptr; }))
            << name.toStdString();
        button->activate();
        settle();
    }
    // The client's booking sheet as its quick action opens it, down to a
    // trainer's prices and plans; closed again by its back button.
    void walkTheBookingSheet() {
        handleClientQuickAction(app.get(), session->container(), QStringLiteral("book_appointment"),
                                ClientActionSource::desktopShell);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible<BookAppointmentContent>(QString()) != nullptr; }));
        settle();
        press(QStringLiteral("bookingType_training"));
        press(QStringLiteral("bookingProfessionalField"));
        press(QStringLiteral("bookingProfessional_") + kDemoTrainerId);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            auto* w = visible<BookAppointmentContent>(QString());
            return w && w->trainerPlans().has_value() && visible<QLabel>(QStringLiteral("bookingPlanPrice"));
        }));
        settle();
        expectNoStamps(QStringLiteral("the booking sheet"));
        press(QStringLiteral("bookingBack"));
        press(QStringLiteral("bookingBack"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible<BookAppointmentContent>(QString()) == nullptr; }));
    }
};

TEST_F(ShownDatesTest, NoMainPageOfADemoAccountShowsAMachineTimeStampOrAForeignNumber) {
    struct Case {
        const char* user;
        const char* home;
        const char* role;
    } cases[] = {{"demo.client", "/home", "client"},
                 {"demo.trainer", "/trainer", "trainer"},
                 {"demo.nutri", "/nutritionist", "nutritionist"},
                 {"demo.owner", "/owner", "owner"},
                 {"demo.staff", "/staff/members", "staff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        app->resize(1440, 900);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        settle();
        expectNoStamps(QString::fromLatin1(c.home));
        const QString role = QString::fromLatin1(c.role);
        if (role == QLatin1String("trainer")) {
            // The trainer's main page with a client open: her header and panel.
            auto* dashboard = visible<TrainerDashboardScreen>(QString());
            TrainerClientListView* list = dashboard ? dashboard->desktopList() : nullptr;
            ASSERT_TRUE(list && list->clientModel()->rowCount() > 0);
            const QModelIndex first = list->clientModel()->index(0, 0);
            list->scrollTo(first);
            QCoreApplication::processEvents();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(first).center());
            settle();
            ASSERT_TRUE(dashboard->selectedClient()) << "a client is open";
            expectNoStamps(QStringLiteral("the trainer's client"));
        }
        const int count = branches(role).size();
        EXPECT_GE(count, 3) << "the shell shows its branches";
        for (int i = 0; i < count; ++i) {
            const QList<SidebarNavItem*> now = branches(role);
            if (i >= now.size()) break;
            const QString label = now[i]->label();
            now[i]->activate();
            settle();
            expectNoStamps(label);
        }
        if (role == QLatin1String("client")) walkTheBookingSheet();
        // The compact window: the client's bottom navigation.
        app->resize(1000, 700);
        settle();
        expectNoStamps(QStringLiteral("compact ") + QString::fromLatin1(c.home));
        if (auto navs = visibleNamed<AppBottomNav>(QStringLiteral("appBottomNav")); !navs.isEmpty()) {
            const int tabs = navs.first()->tabs().size();
            for (int i = 0; i < tabs; ++i) {
                navs = visibleNamed<AppBottomNav>(QStringLiteral("appBottomNav"));
                if (navs.isEmpty()) break;
                auto* tab = static_cast<BottomNavTab*>(navs.first()->tabs()[i]);
                tab->activate();
                settle();
                expectNoStamps(QStringLiteral("compact tab %1").arg(i));
            }
        }
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->router()->location() == QStringLiteral("/login"); }));
    }
}

// The check itself tells a stamp, a foreign decimal, a price written euro
// first and a doubled word from the dates, numbers, prices and words people
// read.
TEST(ShownDatesRule, TellsWhatAPersonWouldStumbleOnFromWhatReadsWell) {
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {{"Ultima sessione: 2026-12-24T18:00:00Z", "time stamp"},
                 {"2026-12-29T12:52", "time stamp"},
                 {"Ultima sessione: 24 dic 2026, 18:00", ""},
                 {"29/12/2026 alle 12:52", ""},
                 {"2026-12-29 alle 12:52", ""},
                 {"Trimestrale 135.00 €", "decimal point"},
                 {"63.4 kg", "decimal point"},
                 {"187.5 ore", "decimal point"},
                 {"Peso: 63,4 kg", ""},
                 {"1.500 kcal", ""},
                 {"Versione 1.2.3", ""},
                 {"192.168.1.20", ""},
                 {"Trimestrale €135,00", "euro first"},
                 {"-€5,00", "euro first"},
                 {"135,00 € · 3 mesi", ""},
                 {"999,00 €", ""},
                 {"Anno 2026", ""},
                 {"Codice 12345", ""},
                 {"Prezzo (€)", ""},
                 {"40,00 €/ora", ""},
                 {"Userai 1 sessione del pacchetto Pacchetto 10 sessioni PT", "doubled word"},
                 {"Apri il il profilo", "doubled word"},
                 {"Iscrizione di di prova", "doubled word"},
                 {"Città città", "doubled word"},
                 {"Userai 1 sessione di Pacchetto 10 sessioni PT", ""},
                 {"Dance 10 10", ""},
                 {"Il corso: il giorno", ""},
                 {"a a", ""},
                 {"Corsi corsini", ""}};
    for (const Case& c : cases) EXPECT_EQ(faultIn(QString::fromUtf8(c.text)), QString::fromLatin1(c.fault)) << c.text;
}

// A label beside or above a text that says it again is told from a label
// beside its value.
TEST(ShownDatesRule, TellsALabelRepeatedBesideItselfFromALabelBesideItsValue) {
    const struct {
        const char* label;
        const char* beside;
        bool repeated;
    } cases[] = {{"Stato", "Stato", true},         {"STATO", "Stato: attivo", true}, {"Certificato", "certificato", true},
                 {"Stato", "Attivo", false},       {"Peso", "Peso corporeo", false}, {"12", "12", false},
                 {"", "", false},                  {"Corsi", "Corsi di oggi", false}};
    for (const auto& c : cases)
        EXPECT_EQ(repeats(QString::fromUtf8(c.label), QString::fromUtf8(c.beside)), c.repeated) << c.label << " | " << c.beside;
}

}  // namespace shown_dates_test
