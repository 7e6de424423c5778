#pragma once
// The preferences store: snake_case keys over QSettings (an INI file in the
// user's configuration folder, readable by its user only). Never holds a secret.

#include <QString>
#include <QVariant>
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
    void sync();
    // False when the last write could not reach the file (a read-only or
    // unwritable preferences file). Within an edit, writes what the edit
    // holds first, so that the answer is the file's.
    bool lastWriteOk() const;

    // Several sets and removals made at once, written to the file in one
    // write when the edit ends (or when lastWriteOk() or sync() is asked
    // for within it). Another Prefs on the same file reads them once the
    // edit ended. Edits may nest: the outermost one writes.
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
    // Sets the value and writes the file, unless the file already holds it
    // (then nothing is written, and lastWriteOk() stays true).
    void set(const QString& key, const QVariant& value);
    bool fileHolds(const QString& key, const QVariant& value) const;
    // Writes the file (its folder 0700, the file 0600: another account of
    // the computer reads nothing of it).
    void writeOut();
    // Writes what an edit holds, if anything.
    void writePending() const;
    std::unique_ptr<QSettings> m_settings;
    int m_edits = 0;
    mutable bool m_pending = false;
};

}  // namespace core
