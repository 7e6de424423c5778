#include "core/prefs.h"

#include "core/disk_writer_thread.h"
#include "core/private_files.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace core {

namespace prefsdetail {

// One set (a value) or removal (none) of a key.
struct Change {
    QString key;
    std::optional<QVariant> value;
};

// What every Prefs of one file shares.
struct FileState {
    QString fileName;
    std::mutex mutex;
    std::condition_variable written;
    // What the Prefs read: the file as last read or written, with the
    // changes made since.
    QMap<QString, QVariant> values;
    // Keys changed in memory whose change is not on the disk yet (how many
    // changes): what is read back from the file does not replace them.
    QHash<QString, int> unwritten;
    // Handed to the writer and not yet taken by it, in the order made.
    std::vector<Change> queued;
    // Refused by the file: written again, before the next ones.
    std::vector<Change> refused;
    bool writeQueued = false;
    // Tickets: a write asked for gets the next one; `done` is the last whose
    // write ended.
    quint64 issued = 0;
    quint64 done = 0;
    bool lastOk = true;
};

namespace {

// The preferences' writer thread: the writes of every file, one after
// another in the order given. Never destroyed (a Prefs kept in a static may
// end after any other static); the program's end waits for it instead.
core::DiskWriterThread& writer() {
    static auto* thread = new core::DiskWriterThread();
    return *thread;
}

std::mutex& watchMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString&)>& writeWatch() {
    static std::function<void(const QString&)> watch;
    return watch;
}

// The state of every file a Prefs of this process has open (or whose
// writes are still queued), by the file's absolute name.
std::mutex& filesMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<QString, std::weak_ptr<FileState>>& openFiles() {
    static QHash<QString, std::weak_ptr<FileState>> files;
    return files;
}

QMap<QString, QVariant> readAll(const QSettings& settings) {
    QMap<QString, QVariant> out;
    for (const QString& key : settings.allKeys()) out.insert(key, settings.value(key));
    return out;
}

// The file's state; read from the file when no Prefs of this process has it
// open (then no write of it is under way either: a queued write keeps the
// state).
std::shared_ptr<FileState> fileState(const QString& fileName, const std::function<std::unique_ptr<QSettings>()>& open) {
    const QString name = QFileInfo(fileName).absoluteFilePath();
    const std::lock_guard lock(filesMutex());
    auto& files = openFiles();
    if (auto it = files.find(name); it != files.end())
        if (auto state = it->lock()) return state;
    auto state = std::make_shared<FileState>();
    state->fileName = name;
    state->values = readAll(*open());
    files.insert(name, state);
    for (auto it = files.begin(); it != files.end();) it = it->expired() ? files.erase(it) : std::next(it);
    return state;
}

// Takes what is queued for the file, writes it with what was refused
// before, and reads the file back (what another program changed in it
// included). On the writer thread.
void writeFile(const std::shared_ptr<FileState>& state) {
    std::vector<Change> changes;
    quint64 upTo = 0;
    {
        const std::lock_guard lock(state->mutex);
        changes = std::move(state->refused);
        state->refused.clear();
        changes.insert(changes.end(), std::make_move_iterator(state->queued.begin()),
                       std::make_move_iterator(state->queued.end()));
        state->queued.clear();
        state->writeQueued = false;
        upTo = state->issued;
    }
    // The folder first: QSettings would make it with the umask's mode
    // (its folder 0700, the file 0600: another account of the computer
    // reads nothing of it).
    makePrivateFolder(QFileInfo(state->fileName).absolutePath());
    bool ok = false;
    QMap<QString, QVariant> onDisk;
    {
        QSettings settings(state->fileName, QSettings::IniFormat);
        for (const Change& c : changes) {
            if (c.value) settings.setValue(c.key, *c.value);
            else settings.remove(c.key);
        }
        settings.sync();
        ok = settings.status() == QSettings::NoError;
        if (ok) onDisk = readAll(settings);
    }
    if (QFileInfo::exists(state->fileName)) makePrivateFile(state->fileName);
    {
        const std::lock_guard lock(watchMutex());
        if (writeWatch()) writeWatch()(state->fileName);
    }
    {
        const std::lock_guard lock(state->mutex);
        if (ok) {
            for (const Change& c : changes)
                if (auto it = state->unwritten.find(c.key); it != state->unwritten.end() && --*it <= 0)
                    state->unwritten.erase(it);
            for (auto it = onDisk.cbegin(); it != onDisk.cend(); ++it)
                if (!state->unwritten.contains(it.key())) state->values.insert(it.key(), it.value());
            for (auto it = state->values.begin(); it != state->values.end();)
                it = !onDisk.contains(it.key()) && !state->unwritten.contains(it.key()) ? state->values.erase(it)
                                                                                        : std::next(it);
        } else {
            state->refused = std::move(changes);
        }
        state->lastOk = ok;
        state->done = upTo;
    }
    state->written.notify_all();
}

// Hands changes to the writer; the ticket of the write that takes them.
// With the state's mutex held.
quint64 queueWrite(const std::shared_ptr<FileState>& state, std::vector<Change> changes) {
    state->queued.insert(state->queued.end(), std::make_move_iterator(changes.begin()),
                         std::make_move_iterator(changes.end()));
    ++state->issued;
    if (!state->writeQueued) {
        state->writeQueued = true;
        writer().add([state] { writeFile(state); });
    }
    return state->issued;
}

// With the state's mutex held (in lock).
void waitWritten(FileState& state, std::unique_lock<std::mutex>& lock, quint64 ticket) {
    state.written.wait(lock, [&] { return state.done >= ticket; });
}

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

}  // namespace

}  // namespace prefsdetail

using prefsdetail::Change;
using prefsdetail::isFloatingVariant;
using prefsdetail::isIntegralVariant;

namespace {

// QSettings keeps the program's file name for the whole run; read once.
QString programFileName() {
    static const QString name =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"), QStringLiteral("Movara")).fileName();
    return name;
}

}  // namespace

Prefs::Prefs()
    : m_file(prefsdetail::fileState(programFileName(), [] {
          return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"),
                                             QStringLiteral("Movara"));
      })) {}

Prefs::Prefs(const QString& path)
    : m_file(prefsdetail::fileState(path, [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); })) {}

Prefs::~Prefs() {
    std::unique_lock lock(m_file->mutex);
    if (!m_editChanges.empty()) prefsdetail::queueWrite(m_file, std::exchange(m_editChanges, {}));
    prefsdetail::waitWritten(*m_file, lock, m_file->issued);
}

QVariant Prefs::value(const QString& key) const {
    const std::lock_guard lock(m_file->mutex);
    return m_file->values.value(key);
}

// Values read back from the INI file are text; values set in this run keep
// their type until then. The getters accept both forms.

std::optional<QString> Prefs::getString(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::Bool || isIntegralVariant(v) || isFloatingVariant(v)) return v.toString();
    return std::nullopt;
}

std::optional<bool> Prefs::getBool(const QString& key) const {
    const QVariant v = value(key);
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
    const QVariant v = value(key);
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
    const QVariant v = value(key);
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
    const QVariant v = value(key);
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
    set(key, QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact));
}

void Prefs::setString(const QString& key, const QString& value) { set(key, value); }

void Prefs::setBool(const QString& key, bool value) { set(key, value); }

void Prefs::setDouble(const QString& key, double value) { set(key, value); }

void Prefs::setInt(const QString& key, qint64 value) { set(key, qlonglong(value)); }

namespace {

// Whether the file holds value under key, as far as this process knows:
// never after a write the file refused (what is in memory may not be in the
// file: written again, and that write reported).
bool holds(const prefsdetail::FileState& file, const QString& key, const QVariant& value) {
    if (!file.lastOk || !file.refused.empty()) return false;
    const QVariant held = file.values.value(key);
    if (!held.isValid()) return false;
    if (held.typeId() == value.typeId()) return held == value;
    // Read back from the file as text: the same only when the text written would be the same.
    if (held.typeId() != QMetaType::QString) return false;
    if (value.typeId() != QMetaType::Bool && !isIntegralVariant(value) && !isFloatingVariant(value)) return false;
    return held.toString() == value.toString();
}

}  // namespace

void Prefs::set(const QString& key, const QVariant& value) {
    {
        const std::lock_guard lock(m_file->mutex);
        if (holds(*m_file, key, value)) return;
    }
    change(Change{key, value});
}

void Prefs::change(Change change) {
    const std::lock_guard lock(m_file->mutex);
    if (change.value) m_file->values.insert(change.key, *change.value);
    else m_file->values.remove(change.key);
    ++m_file->unwritten[change.key];
    if (m_edits > 0) m_editChanges.push_back(std::move(change));
    else prefsdetail::queueWrite(m_file, {std::move(change)});
}

bool Prefs::contains(const QString& key) const {
    const std::lock_guard lock(m_file->mutex);
    return m_file->values.contains(key);
}

void Prefs::remove(const QString& key) { change(Change{key, std::nullopt}); }

QStringList Prefs::keys() const {
    const std::lock_guard lock(m_file->mutex);
    return m_file->values.keys();
}

void Prefs::sync() {
    std::unique_lock lock(m_file->mutex);
    const quint64 ticket = prefsdetail::queueWrite(m_file, std::exchange(m_editChanges, {}));
    prefsdetail::waitWritten(*m_file, lock, ticket);
}

void Prefs::writePending() const {
    const std::lock_guard lock(m_file->mutex);
    if (m_editChanges.empty()) return;
    prefsdetail::queueWrite(m_file, std::exchange(m_editChanges, {}));
}

Prefs::Edit::Edit(Prefs& prefs) : m_prefs(prefs) { ++m_prefs.m_edits; }

Prefs::Edit::~Edit() {
    if (--m_prefs.m_edits == 0) m_prefs.writePending();
}

bool Prefs::lastWriteOk() const {
    std::unique_lock lock(m_file->mutex);
    if (!m_editChanges.empty()) prefsdetail::queueWrite(m_file, std::exchange(m_editChanges, {}));
    prefsdetail::waitWritten(*m_file, lock, m_file->issued);
    return m_file->lastOk;
}

bool Prefs::waitForWrites(int msecs) { return prefsdetail::writer().waitIdle(msecs); }

void Prefs::holdWrites(bool held) { prefsdetail::writer().hold(held); }

void Prefs::setWriteWatch(std::function<void(const QString& file)> watch) {
    const std::lock_guard lock(prefsdetail::watchMutex());
    prefsdetail::writeWatch() = std::move(watch);
}

}  // namespace core
