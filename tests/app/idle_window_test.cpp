// A window left alone is still: on each role's first page and on every other
// page of its side bar, with motion on, once the page has come in (its first
// second, and any draw-in a late card began) nothing paints again and no
// stored record is decoded while ten more seconds pass with nothing changing.
// Time moves only on the virtual clock and on the test's animation driver.

#include "app_window_fixture.h"

#include "core/box_store.h"
#include "providers/auth_notifier.h"
#include "support/animation_time.h"
#include "widgets/app_anim.h"
#include "widgets/caret_rest.h"
#include "widgets/home/client_home_tour.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTextEdit>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

struct IdleFirstPage {
    const char* user;
    const char* home;
};
constexpr IdleFirstPage kIdleFirstPages[] = {{"demo.client", "/home"},
                                             {"demo.owner", "/owner"},
                                             {"demo.staff", "/staff/members"},
                                             {"demo.trainer", "/trainer"},
                                             {"demo.nutri", "/nutritionist"}};

// Counts the paint events of every widget of the process, by who painted.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int total() const { return m_total; }
    QString painters() const {
        QStringList out;
        for (auto it = m_by.begin(); it != m_by.end(); ++it) out << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
        out.sort();
        return out.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++m_total;
            const QString name = watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                                 : watched->objectName();
            ++m_by[name];
        }
        return false;
    }

private:
    int m_total = 0;
    QHash<QString, int> m_by;
};

class IdleWindowTest : public testsupport::AppWindowTest {
protected:
    // Moves the virtual clock and Qt's animations on together, a frame at a time.
    bool idleFor(qint64 ms) {
        for (qint64 moved = 0; moved < ms; moved += kFrameMs) {
            if (!testsupport::waitUntilQuiet()) return false;
            clock.advance(kFrameMs);
            if (!m_animations.advance(kFrameMs)) return false;
        }
        return testsupport::waitUntilQuiet();
    }
    bool anyAnimationRuns() const {
        for (QAbstractAnimation* a : app->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running) return true;
        return false;
    }
    void prepare();
    void signOut();
    void expectStill(const QString& location);
    static constexpr qint64 kFrameMs = 16;
    testsupport::AnimationTime m_animations;
};

// Signs in (a returning client: the first-time tour was seen) with motion on
// and nobody's pointer over the window.
void IdleWindowTest::prepare() {
    ClientHomeTour::markSeen(*session->prefs);
    QCursor::setPos(app->mapToGlobal(QPoint(-2000, -2000)));
    AppAnim::setEnabled(true);
}

void IdleWindowTest::signOut() {
    AppAnim::setEnabled(false);
    testsupport::run(session->notifier().logout());
    ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    AppAnim::setEnabled(true);
}

// The page at `location` comes in, then stands still: nothing paints, no
// stored record is decoded and the page stays where it is for ten seconds.
void IdleWindowTest::expectStill(const QString& location) {
    SCOPED_TRACE(location.toStdString());
    // The first second: the page comes in, its pictures arrive, its entrances
    // run; a draw-in that began with a late card's first paint ends too.
    ASSERT_TRUE(idleFor(1000));
    for (qint64 waited = 0; anyAnimationRuns(); waited += kFrameMs) {
        ASSERT_LT(waited, 3000) << "an animation of the page never ends";
        ASSERT_TRUE(idleFor(kFrameMs));
    }
    // A field given the focus (the desk's search) blinks its caret on Qt's
    // own timer, in real time, until nobody used the window for the
    // caret's rest time.
    QWidget* focused = QApplication::focusWidget();
    const bool caret = qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused);
    for (qint64 waited = 0; caret && !caret_rest::resting() && QGuiApplication::styleHints()->cursorFlashTime() > 0; waited += 500) {
        ASSERT_LE(waited, caret_rest::kCaretRestMs) << "the caret never rests";
        ASSERT_TRUE(idleFor(500));
    }
    PaintCounter paints;
    // Which timers woke, by the chain of their owners (for the message).
    QStringList woke;
    const QMetaObject::Connection watch =
        QObject::connect(&clock, &core::VirtualClock::fired, &paints, [&woke](core::ClockTimer* t) {
            QStringList chain;
            for (QObject* o = t->parent(); o && chain.size() < 3; o = o->parent())
                chain << (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
            woke << chain.join(QLatin1Char('<'));
        });
    const quint64 decodesBefore = core::Box::decodedValues();
    ASSERT_TRUE(idleFor(10000));
    QObject::disconnect(watch);
    woke.removeDuplicates();
    EXPECT_EQ(paints.total(), 0) << paints.painters().toStdString() << "\ntimers: " << woke.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(core::Box::decodedValues() - decodesBefore, 0u) << "stored records decoded while idle";
    EXPECT_EQ(router()->location(), location) << "the page changed while idle";
}

TEST_F(IdleWindowTest, EachRolesFirstPagePaintsAndDecodesNothingAfterItsFirstSecond) {
    prepare();
    for (const IdleFirstPage& c : kIdleFirstPages) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        expectStill(QString::fromLatin1(c.home));
        signOut();
    }
}

// The same on every other page of each role's side bar, each reached as its
// entry reaches it (a new location of the router).
TEST_F(IdleWindowTest, EveryPageOfEachRolePaintsAndDecodesNothingAfterItsFirstSecond) {
    struct RolePages {
        const char* user;
        const char* home;
        QStringList pages;
    };
    const RolePages roles[] = {
        {"demo.client", "/home", {"/diet", "/community", "/profile", "/leaderboard"}},
        {"demo.trainer", "/trainer", {"/trainer/workouts", "/trainer/courses", "/trainer/community", "/trainer/profile", "/owner/shifts"}},
        {"demo.nutri", "/nutritionist", {"/nutritionist/schedule", "/nutritionist/community", "/nutritionist/profile"}},
        {"demo.staff", "/staff/members", {"/staff/documents", "/staff/courses", "/owner/shifts"}},
        {"demo.owner", "/owner", {"/owner/crm", "/owner/facilities", "/owner/courses", "/owner/community", "/owner/profile", "/owner/shifts"}},
    };
    prepare();
    for (const RolePages& r : roles) {
        SCOPED_TRACE(r.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(r.user), QString::fromLatin1(r.home)));
        ASSERT_TRUE(idleFor(1000));
        for (const QString& page : r.pages) {
            router()->go(page);
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == page; })) << page.toStdString();
            expectStill(page);
            if (HasFatalFailure()) return;
        }
        signOut();
    }
}

}  // namespace
