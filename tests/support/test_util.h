#pragma once
// Helpers shared by the tests: waiting on real I/O, running a task to its
// end, capturing log lines.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include <qcoro/qcorotask.h>

namespace core {
class VirtualClock;
}

class QWidget;

namespace testsupport {

// The temporary root folder of this test process (HOME and XDG folders live inside it).
QString testRoot();
void setTestRoot(const QString& path);

// Every test fails when a widget shown as a window of its own is then put in
// a parent (it flashed on the screen as a window: test_main.cpp watches for
// it). A test that moves a window it showed into another on purpose says so first.
inline constexpr const char* kShownAsWindowProperty = "_movaraTestShownAsWindow";
void reparentingOnPurpose(QWidget* window);
// A fresh folder inside the test root.
QString freshDir(const QString& name);

// The real-time bound of a wait for something that is expected to happen:
// generous, because a busy machine can be slow for seconds; a passing wait
// ends as soon as its condition holds.
inline constexpr int kWaitMs = 30000;

// A request of the program is on the wire and its answer will come (not one
// a fake backend holds back or never answers).
bool answersOnTheirWay();

// Runs the event loop until pred() holds or timeoutMs of real time passed.
// For waiting on sockets, threads and processes; timers of the program run on
// the virtual clock.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = kWaitMs);
// waitUntil, moving the virtual clock on by stepMs between looks (for waits
// that run on the clock, such as the splash's wait for a push intent). The
// clock stands still while a request is on the wire with its answer on the
// way, so that no reply is overtaken by its own time-out however slow the
// machine (answers a fake backend holds back or never gives do not stop it).
bool waitUntilAdvancing(core::VirtualClock& clock, const std::function<bool()>& pred, qint64 stepMs = 50,
                        int timeoutMs = kWaitMs);

// Turns the event loop until the program is quiet: nothing posted is left,
// no request is on the wire (every request it sent has its answer) and no
// background job (a decode, a disk read) runs; requests a fake backend holds
// back or never answers (silenced, stalled) may stay on the wire.
// What a test then finds missing was never sent, however slow the machine:
// the check for "nothing more happened" that no fixed sleep can give.
bool waitUntilQuiet();
// Moves the virtual clock on by totalMs in steps of stepMs, letting the
// program go quiet before each step and after the last: the same virtual
// time and the same work done between steps on any machine.
bool advanceQuietly(core::VirtualClock& clock, qint64 totalMs, qint64 stepMs = 50);

// Runs a task to its end on a nested event loop and returns its result; its
// error is rethrown here. (QCoro's waitFor alone keeps looping when the task
// throws, so the error is caught inside and rethrown after the loop.)
template <typename T>
T run(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e, std::optional<T>& v) -> QCoro::Task<void> {
            try {
                v.emplace(co_await std::move(t));
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error, value));
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
}

// A task started now whose outcome is read later (while the test moves time).
// It lives on the test's stack and the task may outlive it (a sheet left open
// resolves, a turn of the loop later, when the window goes, in the next test):
// going, it tells the task, which then writes nowhere.
template <typename T>
struct Pending {
    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { *alive = false; }
    // `pending = {}` empties it for the next task, as reset() does.
    Pending& operator=(Pending&&) {
        reset();
        return *this;
    }
    // Ready for another start: a task still running for the last one writes nowhere.
    void reset() {
        *alive = false;
        alive = std::make_shared<bool>(true);
        value.reset();
        error = nullptr;
        done = false;
    }
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Starts task; fills out when it ends (unless out went first). The task keeps
// running on the event loop.
template <typename T>
void start(QCoro::Task<T>&& task, Pending<T>& out) {
    [](QCoro::Task<T> t, Pending<T>* p, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await std::move(t));
        } catch (...) {
            error = std::current_exception();
        }
        if (!*alive) co_return;
        if (value) p->value.emplace(std::move(*value));
        p->error = error;
        p->done = true;
    }(std::move(task), &out, out.alive);
}

// The same for a task without a value: out.done once it ended.
inline void start(QCoro::Task<void>&& task, Pending<std::monostate>& out) {
    [](QCoro::Task<void> t, Pending<std::monostate>* p, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        std::exception_ptr error;
        try {
            co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
        }
        if (!*alive) co_return;
        if (!error) p->value.emplace();
        p->error = error;
        p->done = true;
    }(std::move(task), &out, out.alive);
}

// Sets the translation role and language for a test and restores them after.
class ScopedLanguage {
public:
    ScopedLanguage(const QString& role, const QString& language);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    QString m_role;
    QString m_language;
};

// Captures log lines while alive.
// Keeps a picture of the widget as <name>.png in $MOVARA_SCREENSHOT_DIR
// (nothing without it), to look at how a state is drawn.
void keepScreenshot(QWidget* widget, const QString& name);

// Calls `atFirstPaint` when the widget is painted the first time (what a
// test reads then is what the first frame showed); watches only while alive.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget* widget, std::function<void()> atFirstPaint);
    ~FirstPaintProbe() override;
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_atFirstPaint;
    bool m_painted = false;
};

// Points the user's downloads folder at folder while it lives: the line of
// xdg-user-dirs (XDG_CONFIG_HOME/user-dirs.dirs) that Qt reads for
// QStandardPaths::DownloadLocation (Qt does not read an XDG_DOWNLOAD_DIR
// variable). Without it every save of a test process lands in HOME/Downloads,
// where an earlier test's file (or the same test's, repeated) renames the next.
class ScopedDownloadsFolder {
public:
    explicit ScopedDownloadsFolder(const QString& folder);
    ~ScopedDownloadsFolder();
    ScopedDownloadsFolder(const ScopedDownloadsFolder&) = delete;
    ScopedDownloadsFolder& operator=(const ScopedDownloadsFolder&) = delete;

private:
    QString m_file;
    std::optional<QByteArray> m_before;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines() const { return m_lines; }
    QStringList linesContaining(const QString& needle) const;
    QString joined() const { return m_lines.join(QLatin1Char('\n')); }
    void clear() { m_lines.clear(); }

private:
    int m_handle;
    QStringList m_lines;
};

}  // namespace testsupport

// Readable QString / QByteArray values in test failure messages.
#include <QByteArray>
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
