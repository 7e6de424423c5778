#include "core/prefs.h"

#include "core/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

namespace {

bool isIntegralVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatingVariant(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The preferences' writer thread: the jobs handed over run one after
// another, in their order. Made on first use; it finishes the jobs still
// waiting before the process ends.
class PrefsWriterThread {
public:
    static PrefsWriterThread& instance() {
        static PrefsWriterThread writer;
        return writer;
    }

    ~PrefsWriterThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void add(std::function<void()> job) {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

    void hold(bool held) {
        {
            const std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_wake.notify_all();
    }

    bool waitIdle(int msecs) {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return m_jobs.empty() && !m_busy; });
    }

    void setWatch(std::function<void(const QString&)> watch) {
        const std::lock_guard lock(m_mutex);
        m_watch = std::move(watch);
    }

    void noteWrite(const QString& file) {
        std::function<void(const QString&)> watch;
        {
            const std::lock_guard lock(m_mutex);
            watch = m_watch;
        }
        if (watch) watch(file);
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || (!m_held && !m_jobs.empty()); });
                if (m_jobs.empty()) return;  // stopping, and every job done
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_busy = true;
            }
            job();
            job = nullptr;
            {
                const std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::function<void(const QString&)> m_watch;
    bool m_busy = false;
    bool m_held = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace

// One instance's side of the writer thread: its changes not written yet, and
// the QSettings that writes them (made and used on the writer thread only).
struct Prefs::Writer {
    QString file;
    std::mutex mutex;
    std::condition_variable written;
    std::vector<std::pair<QString, std::optional<QVariant>>> changes;
    bool scheduled = false;  // a write of this instance is handed over and has not begun
    int underWay = 0;        // writes handed over and not finished
    std::atomic<bool> lastOk{true};
    std::unique_ptr<QSettings> settings;

    // On the writer thread: every change handed over so far, then the file
    // (its folder 0700, the file 0600: another account of the computer reads
    // nothing of it).
    void writeOut() {
        std::vector<std::pair<QString, std::optional<QVariant>>> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(changes);
            scheduled = false;
        }
        if (!settings) settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        for (auto& [key, value] : taken) {
            if (value) settings->setValue(key, *value);
            else settings->remove(key);
        }
        makePrivateFolder(QFileInfo(file).absolutePath());
        settings->sync();
        // The update QSettings asks its own thread for is never delivered here: written already.
        QCoreApplication::removePostedEvents(settings.get(), QEvent::UpdateRequest);
        if (QFileInfo::exists(file)) makePrivateFile(file);
        lastOk = settings->status() == QSettings::NoError;
        PrefsWriterThread::instance().noteWrite(file);
        {
            const std::lock_guard lock(mutex);
            --underWay;
        }
        written.notify_all();
    }
};

namespace {

// A reader of the file (none: the program's), once what was handed to the
// writer thread (by any instance) is in it.
std::unique_ptr<QSettings> readerAfterWrites(const std::optional<QString>& path) {
    PrefsWriterThread::instance().waitIdle(30000);
    if (path) return std::make_unique<QSettings>(*path, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"),
                                       QStringLiteral("Movara"));
}

}  // namespace

Prefs::Prefs() : Prefs(readerAfterWrites(std::nullopt)) {}

Prefs::Prefs(const QString& path) : Prefs(readerAfterWrites(path)) {}

Prefs::Prefs(std::unique_ptr<QSettings> reader) : m_file(reader->fileName()), m_writer(std::make_shared<Writer>()) {
    m_writer->file = m_file;
    for (const QString& key : reader->allKeys()) m_values.insert(key, reader->value(key));
}

Prefs::~Prefs() { sync(); }

void Prefs::change(const QString& key, std::optional<QVariant> value) {
    if (value) m_values.insert(key, *value);
    else m_values.remove(key);
    bool schedule = false;
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->changes.emplace_back(key, std::move(value));
        if (!m_writer->scheduled) {
            m_writer->scheduled = true;
            ++m_writer->underWay;
            schedule = true;
        }
    }
    if (schedule) PrefsWriterThread::instance().add([writer = m_writer] { writer->writeOut(); });
}

QVariant Prefs::valueOf(const QString& key) const { return m_values.value(key); }

void Prefs::sync() {
    std::unique_lock lock(m_writer->mutex);
    m_writer->written.wait(lock, [this] { return m_writer->underWay == 0; });
}

bool Prefs::waitForWrites(int msecs) { return PrefsWriterThread::instance().waitIdle(msecs); }

void Prefs::holdWrites(bool held) { PrefsWriterThread::instance().hold(held); }

void Prefs::setWriteWatch(std::function<void(const QString& file)> watch) {
    PrefsWriterThread::instance().setWatch(std::move(watch));
}

// Values read back from the INI file are text; values set in this run keep
// their type until then. The getters accept both forms.

std::optional<QString> Prefs::getString(const QString& key) const {
    const QVariant v = valueOf(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::Bool || isIntegralVariant(v) || isFloatingVariant(v)) return v.toString();
    return std::nullopt;
}

std::optional<bool> Prefs::getBool(const QString& key) const {
    const QVariant v = valueOf(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isIntegralVariant(v)) {
        const qint64 n = v.toLongLong();
        if (n == 0 || n == 1) return n == 1;
        return std::nullopt;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1StringView("true") || s == QLatin1StringView("1")) return true;
        if (s == QLatin1StringView("false") || s == QLatin1StringView("0")) return false;
    }
    return std::nullopt;
}

std::optional<double> Prefs::getDouble(const QString& key) const {
    const QVariant v = valueOf(key);
    if (isFloatingVariant(v) || isIntegralVariant(v)) {
        const double d = v.toDouble();
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

std::optional<qint64> Prefs::getInt(const QString& key) const {
    const QVariant v = valueOf(key);
    if (isIntegralVariant(v)) return v.toLongLong();
    double d = std::nan("");
    if (isFloatingVariant(v)) {
        d = v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (ok) return n;
        d = s.toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return qint64(d);
    return std::nullopt;
}

std::optional<QStringList> Prefs::getStringList(const QString& key) const {
    const QVariant v = valueOf(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(v.toByteArray());
    if (!doc.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : doc.array()) {
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

void Prefs::setStringList(const QString& key, const QStringList& value) {
    change(key, QVariant(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}

void Prefs::setString(const QString& key, const QString& value) { change(key, QVariant(value)); }

void Prefs::setBool(const QString& key, bool value) { change(key, QVariant(value)); }

void Prefs::setDouble(const QString& key, double value) { change(key, QVariant(value)); }

void Prefs::setInt(const QString& key, qint64 value) { change(key, QVariant(value)); }

bool Prefs::contains(const QString& key) const { return m_values.contains(key); }

void Prefs::remove(const QString& key) { change(key, std::nullopt); }

QStringList Prefs::keys() const {
    QStringList out = m_values.keys();
    out.sort();
    return out;
}

bool Prefs::lastWriteOk() const {
    bool underWay = false;
    {
        const std::lock_guard lock(m_writer->mutex);
        underWay = m_writer->underWay > 0;
    }
    if (!underWay) return m_writer->lastOk;
    const QFileInfo file(m_file);
    return file.exists() ? file.isWritable() : QFileInfo(file.absolutePath()).isWritable() || !file.dir().exists();
}

}  // namespace core
