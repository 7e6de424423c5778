#pragma once
// Helpers shared by the tests: waiting on real I/O, running a task to its
// end, capturing log lines.

#include <QString>
#include <QStringList>
#include <functional>
#include <exception>
#include <optional>
#include <type_traits>

#include <qcoro/qcorotask.h>

namespace core {
class VirtualClock;
}

class QWidget;

namespace testsupport {

// The temporary root folder of this test process (HOME and XDG folders live inside it).
QString testRoot();
void setTestRoot(const QString& path);
// A fresh folder inside the test root.
QString freshDir(const QString& name);

// Runs the event loop until pred() holds or timeoutMs of real time passed.
// For waiting on sockets and processes; timers of the program run on the virtual clock.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// waitUntil, moving the virtual clock on by stepMs between looks (for waits
// that run on the clock, such as the splash's wait for a push intent).
bool waitUntilAdvancing(core::VirtualClock& clock, const std::function<bool()>& pred, qint64 stepMs = 50,
                        int timeoutMs = 5000);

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
template <typename T>
struct Pending {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

// Starts task; fills out when it ends. The task keeps running on the event loop.
template <typename T>
void start(QCoro::Task<T>&& task, Pending<T>& out) {
    [](QCoro::Task<T> t, Pending<T>* p) -> QCoro::Task<void> {
        try {
            p->value.emplace(co_await std::move(t));
        } catch (...) {
            p->error = std::current_exception();
        }
        p->done = true;
    }(std::move(task), &out);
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
