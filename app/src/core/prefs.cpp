#include "core/prefs.h"

#include "core/private_files.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStringList>
#include <cmath>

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

}  // namespace

Prefs::Prefs()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"),
                                             QStringLiteral("Movara"))) {}

Prefs::Prefs(const QString& path) : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

Prefs::~Prefs() = default;

// Values read back from the INI file are text; values set in this run keep
// their type until then. The getters accept both forms.

std::optional<QString> Prefs::getString(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::Bool || isIntegralVariant(v) || isFloatingVariant(v)) return v.toString();
    return std::nullopt;
}

std::optional<bool> Prefs::getBool(const QString& key) const {
    const QVariant v = m_settings->value(key);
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
    const QVariant v = m_settings->value(key);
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
    const QVariant v = m_settings->value(key);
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
    const QVariant v = m_settings->value(key);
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

void Prefs::set(const QString& key, const QVariant& value) {
    if (fileHolds(key, value)) return;
    m_settings->setValue(key, value);
    if (m_edits > 0) m_pending = true;
    else writeOut();
}

bool Prefs::fileHolds(const QString& key, const QVariant& value) const {
    // After a write the file refused, what is in memory may not be in the
    // file: write again (and report that write).
    if (m_settings->status() != QSettings::NoError) return false;
    const QVariant held = m_settings->value(key);
    if (!held.isValid()) return false;
    if (held.typeId() == value.typeId()) return held == value;
    // Read back from the file as text: the same only when the text written would be the same.
    if (held.typeId() != QMetaType::QString) return false;
    if (value.typeId() != QMetaType::Bool && !isIntegralVariant(value) && !isFloatingVariant(value)) return false;
    return held.toString() == value.toString();
}

bool Prefs::contains(const QString& key) const { return m_settings->contains(key); }

void Prefs::remove(const QString& key) {
    m_settings->remove(key);
    if (m_edits > 0) m_pending = true;
    else writeOut();
}

QStringList Prefs::keys() const { return m_settings->allKeys(); }

void Prefs::sync() {
    m_pending = false;
    writeOut();
}

void Prefs::writePending() const {
    if (!m_pending) return;
    m_pending = false;
    // Asked from a const call (lastWriteOk); the object itself is never const.
    const_cast<Prefs*>(this)->writeOut();
}

Prefs::Edit::Edit(Prefs& prefs) : m_prefs(prefs) { ++m_prefs.m_edits; }

Prefs::Edit::~Edit() {
    if (--m_prefs.m_edits == 0) m_prefs.writePending();
}

void Prefs::writeOut() {
    // The folder first: QSettings would make it with the umask's mode.
    const QString file = m_settings->fileName();
    makePrivateFolder(QFileInfo(file).absolutePath());
    m_settings->sync();
    if (QFileInfo::exists(file)) makePrivateFile(file);
}

bool Prefs::lastWriteOk() const {
    writePending();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace core
