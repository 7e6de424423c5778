#include "support/test_util.h"

#include "core/background_pool.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/ordered_worker.h"
#include "services/image_cache.h"
#include "support/fake_backend.h"

#include "core/log.h"
#include "l10n/app_lang.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {
QString& rootPath() {
    static QString root;
    return root;
}
}  // namespace

QString testRoot() { return rootPath().isEmpty() ? QDir::tempPath() : rootPath(); }
void setTestRoot(const QString& path) { rootPath() = path; }

void reparentingOnPurpose(QWidget* window) {
    if (window) window->setProperty(kShownAsWindowProperty, QVariant());
}

QString freshDir(const QString& name) {
    const QString path = testRoot() + QStringLiteral("/") + name + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

bool answersOnTheirWay() {
    // A call still connecting is on its way whatever the backends hold: a
    // request they hold back may be one its client already gave up (a
    // time-out, before its retry) and whose end they have not read yet.
    const int connecting = http::HttpClient::callsOnTheWireConnecting();
    return connecting > 0 ||
           http::HttpClient::callsOnTheWire() - connecting > fake::FakeBackend::requestsLeftWaitingEverywhere();
}

namespace {
// Handles what the event loop has, pass after pass, for at most maxMs: true
// when a pass found nothing left to do (the loop ran dry), false when the
// time ran out first.
bool runEventsUntilDry(qint64 maxMs) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return true;
    QElapsedTimer spent;
    spent.start();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
        if (spent.elapsed() > maxMs) return false;
    }
    return true;
}
}  // namespace

// One turn of a wait: what the loop has for up to maxMs, then every call and
// event already posted. A turn cut short by its time on a busy machine would
// otherwise leave the queued shows of widgets just made behind, and the
// condition would read a page half built: a title shown, its message not yet.
void waitTurn(int maxMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        waitTurn(20);
        QThread::usleep(200);
    }
    return true;
}

bool waitUntilAdvancing(core::VirtualClock& clock, const std::function<bool()>& pred, qint64 stepMs, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        waitTurn(10);
        if (!answersOnTheirWay()) clock.advance(stepMs);
        QThread::usleep(200);
    }
    return true;
}

bool waitUntilQuiet() {
    QDeadlineTimer deadline(kWaitMs);
    int quietTurns = 0;
    bool drained = true;
    // A few turns in a row with nothing on the wire: zero timers and posted
    // calls made by one turn run on the next.
    while (quietTurns < 3) {
        if (deadline.hasExpired()) {
            // Says what kept it busy: the failing test reads why.
            std::fprintf(stderr,
                         "[test] never quiet: %d calls on the wire (%s), %d answers held, %d pool threads busy, %d in-order jobs, "
                         "%d picture jobs%s\n",
                         http::HttpClient::callsOnTheWire(),
                         qPrintable(http::HttpClient::callsOnTheWireDescribed().join(QStringLiteral(", "))),
                         fake::FakeBackend::requestsLeftWaitingEverywhere(), QThreadPool::globalInstance()->activeThreadCount() + core::backgroundJobsUnderWay(),
                         core::inOrderJobsUnderWay(), ImageCache::jobsUnderWay(), drained ? "" : ", the event loop never ran dry");
            return false;
        }
        // A turn counts only when the loop ran dry in it: a turn cut short by
        // its time (a slow or busy machine) may leave posted calls and zero
        // timers behind, which are not quiet yet.
        drained = runEventsUntilDry(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool quiet = drained && !answersOnTheirWay() && QThreadPool::globalInstance()->activeThreadCount() == 0 &&
                           core::backgroundJobsUnderWay() == 0 && core::inOrderJobsUnderWay() == 0 && ImageCache::jobsUnderWay() == 0;
        quietTurns = quiet ? quietTurns + 1 : 0;
        if (quietTurns == 0) QThread::usleep(200);
    }
    return true;
}

bool advanceQuietly(core::VirtualClock& clock, qint64 totalMs, qint64 stepMs) {
    for (qint64 moved = 0; moved < totalMs; moved += stepMs) {
        if (!waitUntilQuiet()) return false;
        clock.advance(std::min(stepMs, totalMs - moved));
    }
    return waitUntilQuiet();
}

ScopedLanguage::ScopedLanguage(const QString& role, const QString& language)
    : m_role(AppLang::role()), m_language(AppLang::language()) {
    AppLang::setRole(role);
    AppLang::setLanguage(language);
}

ScopedLanguage::~ScopedLanguage() {
    AppLang::setRole(m_role);
    AppLang::setLanguage(m_language);
}

FirstPaintProbe::FirstPaintProbe(QWidget* widget, std::function<void()> atFirstPaint)
    : m_widget(widget), m_atFirstPaint(std::move(atFirstPaint)) {
    if (m_widget) m_widget->installEventFilter(this);
}

FirstPaintProbe::~FirstPaintProbe() {
    if (m_widget) m_widget->removeEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (m_atFirstPaint) m_atFirstPaint();
    }
    return QObject::eventFilter(watched, event);
}

ScopedDownloadsFolder::ScopedDownloadsFolder(const QString& folder)
    : m_file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/user-dirs.dirs")) {
    QFile file(m_file);
    if (file.open(QIODevice::ReadOnly)) m_before = file.readAll();
    file.close();
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("XDG_DOWNLOAD_DIR=\"" + QDir(folder).absolutePath().toUtf8() + "\"\n");
}

ScopedDownloadsFolder::~ScopedDownloadsFolder() {
    if (!m_before) {
        QFile::remove(m_file);
        return;
    }
    QFile file(m_file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(*m_before);
}

LogCapture::LogCapture() {
    m_handle = core::addLogSink([this](const QString& line) { m_lines.append(line); });
}

LogCapture::~LogCapture() { core::removeLogSink(m_handle); }

void keepScreenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget) return;
    QCoreApplication::processEvents();
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QStringList LogCapture::linesContaining(const QString& needle) const {
    QStringList out;
    for (const auto& l : m_lines)
        if (l.contains(needle)) out.append(l);
    return out;
}

}  // namespace testsupport
