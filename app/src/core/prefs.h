#pragma once
// The preferences store: snake_case keys over QSettings (an INI file in the
// user's configuration folder, readable by its user only). Never holds a secret.
//
// Every Prefs of one file in this process reads the same values from memory,
// so a value set is read back at once by all of them. The file itself is
// written on the preferences' own writer thread, in the order the sets and
// removals were made: the thread that sets a value (the UI thread) never
// waits for the disk. lastWriteOk() and sync() wait for the writes made
// before them; so does the end of a Prefs, and waitForWrites() at the end of
// the program.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core {

namespace prefsdetail {
struct FileState;
struct Change;
}  // namespace prefsdetail

class Prefs {
public:
    // The program's preferences file.
    Prefs();
    // A preferences file at path (tests).
    explicit Prefs(const QString& path);
    // Waits for the writes of the file made so far.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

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
    // Writes the file now (with what an edit holds) and waits for it; what
    // another program changed in the file is read back.
    void sync();
    // False when the last write could not reach the file (a read-only or
    // unwritable preferences file). Waits for the writes made before it;
    // within an edit, writes what the edit holds first, so that the answer
    // is the file's.
    bool lastWriteOk() const;

    // Waits until every write handed to the writer thread (of every file)
    // is on the disk; false when msecs went by first. The program's end calls it.
    static bool waitForWrites(int msecs = 30000);
    // Tests: while held, the writer thread writes nothing (a slow disk).
    static void holdWrites(bool held);
    // Tests: called with the file's name after every write of a file, on
    // the thread that wrote it.
    static void setWriteWatch(std::function<void(const QString& file)> watch);

    // Several sets and removals made at once, written to the file in one
    // write when the edit ends (or when lastWriteOk() or sync() is asked
    // for within it). Every Prefs on the same file reads them at once. Edits
    // may nest: the outermost one writes.
    class Edit {
    public:
        explicit Edit(Prefs& prefs);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        Prefs& m_prefs;
    };

private:
    QVariant value(const QString& key) const;
    // Sets the value and writes the file, unless the file already holds it
    // (then nothing is written, and lastWriteOk() stays true).
    void set(const QString& key, const QVariant& value);
    void change(prefsdetail::Change change);
    // Hands what an edit holds to the writer, if anything.
    void writePending() const;
    std::shared_ptr<prefsdetail::FileState> m_file;
    int m_edits = 0;
    mutable std::vector<prefsdetail::Change> m_editChanges;
};

}  // namespace core
