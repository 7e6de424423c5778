#pragma once
// The preferences store: snake_case keys over QSettings (an INI file in the
// user's configuration folder, readable by its user only). Never holds a secret.
//
// The values are read once, when the instance is made, and kept in memory:
// every read answers from there, and a write changes it at once. The file is
// written on the preferences' writer thread (one for the process), by a
// QSettings of its own that only that thread touches: the changes handed
// over are written in their order, several at a time in one write of the
// file, which QSettings replaces whole (never torn); the calling thread never
// waits for the disk. A new instance first waits for the writes under way,
// sync() and the destructor wait for this instance's.

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace core {

class Prefs {
public:
    // The program's preferences file.
    Prefs();
    // A preferences file at path (tests).
    explicit Prefs(const QString& path);
    ~Prefs();

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    // A list of texts (kept as tagged JSON bytes, so that a one-item list
    // reads back as a list); none when missing or of another kind.
    std::optional<QStringList> getStringList(const QString& key) const;
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setInt(const QString& key, qint64 value);
    bool contains(const QString& key) const;
    void remove(const QString& key);
    QStringList keys() const;
    // Blocks until this instance's changes are in the file (or failed).
    void sync();
    // False when the last write of the file could not reach it, or, while a
    // write is under way, when the file (or the folder it goes in) cannot be
    // written (a read-only or unwritable preferences file).
    bool lastWriteOk() const;

    // Blocks until every change handed to the writer thread (of any
    // instance) is written or failed, at most `msecs`; whether they all are.
    static bool waitForWrites(int msecs = 30000);
    // While held, the writer thread writes nothing (tests: a slow disk).
    static void holdWrites(bool held);
    // Tests: called on the writer thread after every write of a preferences
    // file, with its path (empty: none).
    static void setWriteWatch(std::function<void(const QString& file)> watch);

private:
    struct Writer;
    // Reads every value through `reader` (the program's file also reads
    // QSettings' fallbacks); the writes go to its file.
    explicit Prefs(std::unique_ptr<QSettings> reader);
    void change(const QString& key, std::optional<QVariant> value);
    QVariant valueOf(const QString& key) const;

    QString m_file;
    QHash<QString, QVariant> m_values;
    std::shared_ptr<Writer> m_writer;
};

}  // namespace core
