/*
 * Turns the backend's photo answer into what the gallery shows, and a picked picture into the JPEG
 * that is uploaded. The functions keep no state. Dates go through one strict parser, so the month
 * groups, the day labels and the period agree on which photos count as dated. Tags are compared in
 * upper case, which filtering and the tag list share. Malformed input gives an empty or absent
 * result instead of an exception.
 */
#include "widgets/progress/photo_gallery_logic.h"

#include "l10n/app_lang.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

std::optional<QList<QJsonObject>> readPhysiquePhotos(const QJsonValue& answer) {
    if (!answer.isObject()) return std::nullopt;
    const QJsonValue photos = answer.toObject().value(QStringLiteral("photos"));
    QList<QJsonObject> out;
    if (photos.isUndefined() || photos.isNull()) return out;
    if (!photos.isArray()) return std::nullopt;
    for (const QJsonValue& v : photos.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

std::optional<QDate> parsePhotoDate(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Extended (2025-03-14T08:30:00.5+01:00) or basic (20250314T083000Z) forms.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-?(\d{2})-?(\d{2})(?:[T ](\d{2}):?(\d{2})(?::?(\d{2})(?:[.,]\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    // The pattern is anchored at both ends, so trailing text makes the whole value unreadable. The
    // offset is matched but not applied: "2025-03-14T23:30:00-05:00" stays 14 March in any time
    // zone.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern only counts digits; this refuses days such as 2025-02-30.
    if (!day.isValid()) return std::nullopt;
    // Group 5 is set whenever group 4 is, so the minutes can be read without a check of their own.
    // An hour of 24 is refused.
    if (m.hasCaptured(4) && (m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59)) return std::nullopt;
    // A second of 60 passes, as ISO 8601 allows for a leap second.
    if (m.hasCaptured(6) && m.captured(6).toInt() > 60) return std::nullopt;
    return day;
}

std::optional<qint64> photoIdOf(const QJsonObject& photo) {
    const QJsonValue id = photo.value(QStringLiteral("photo_id"));
    if (!id.isDouble()) return std::nullopt;
    const double v = id.toDouble();
    // JSON numbers arrive as doubles, which hold whole numbers exactly up to about 9.007e15; the
    // limit stays below that so the cast loses nothing. NaN fails the first test and infinity the
    // second.
    if (v != std::floor(v) || std::abs(v) > 9.0e15) return std::nullopt;
    return qint64(v);
}

QString photoTagOf(const QJsonObject& photo) { return photo.value(QStringLiteral("category")).toString().toUpper(); }

bool photoIsFavourite(const QJsonObject& photo) { return photo.value(QStringLiteral("is_favorite")).toBool(false); }

QList<QJsonObject> filterPhotos(const QList<QJsonObject>& photos, const PhotoFilter& filter) {
    QList<QJsonObject> out;
    for (const QJsonObject& p : photos) {
        if (filter.favouritesOnly && p.value(QStringLiteral("is_favorite")) != QJsonValue(true)) continue;
        // The string check matters for a filter on the empty tag: photoTagOf also gives an empty
        // text for a missing category, which would otherwise match. The photo's tag is upper-cased
        // here but the filter's is not, so it must arrive in upper case.
        if (filter.category && (!p.value(QStringLiteral("category")).isString() || photoTagOf(p) != *filter.category)) continue;
        out.append(p);
    }
    return out;
}

QList<PhotoMonthGroup> groupPhotosByMonth(const QList<QJsonObject>& photos) {
    QMap<QDate, QList<QJsonObject>> byMonth;
    for (const QJsonObject& p : photos) {
        const std::optional<QDate> day = parsePhotoDate(p.value(QStringLiteral("photo_date")));
        if (!day) continue;
        // The first of the month is the key, so 3 March and 28 March both land under 2025-03-01
        // and the same month of another year stays apart.
        byMonth[QDate(day->year(), day->month(), 1)].append(p);
    }
    QList<PhotoMonthGroup> out;
    // QMap keeps its keys ascending, so walking it backwards gives the newest month first without
    // a sort.
    for (auto it = byMonth.cend(); it != byMonth.cbegin();) {
        --it;
        out.append(PhotoMonthGroup{it.key(), it.value()});
    }
    return out;
}


QString photoMonthHeader(const QDate& month, int count) {
    // An invalid date has month 0; the clamp keeps the index inside the list of names.
    return AppLang::months().value(std::clamp(month.month(), 1, 12) - 1).toUpper() + QLatin1Char(' ') + QString::number(month.year()) + QStringLiteral(" · ") +
           QString::number(count) + QStringLiteral(" foto");
}

QString photoDayShort(const QJsonObject& photo) {
    const QJsonValue raw = photo.value(QStringLiteral("photo_date"));
    if (const std::optional<QDate> day = parsePhotoDate(raw))
        return QString::number(day->day()) + QLatin1Char(' ') + AppLang::monthsShort().value(std::clamp(day->month(), 1, 12) - 1);
    return raw.isString() ? raw.toString() : QString();
}

QString photoPeriodLabel(const QList<QJsonObject>& photos, const QDateTime& now) {
    std::optional<QDate> earliest;
    for (const QJsonObject& p : photos)
        if (const std::optional<QDate> day = parsePhotoDate(p.value(QStringLiteral("photo_date"))); day && (!earliest || *day < *earliest))
            earliest = day;
    if (!earliest) return QStringLiteral("0 giorni");
    // Whole days from the earliest day's local midnight to now, truncated toward zero.
    const qint64 ms = QDateTime(*earliest, QTime(0, 0)).msecsTo(now);
    const qint64 days = ms / (24 * 3600 * 1000LL);
    // The unit changes with the length: 13 days stay "13 giorni", 14 become "2 sett", 59 become "8
    // sett" (8.43 rounded) and 60 become "2 mesi". Halves round up, so 75 days read "3 mesi".
    if (days < 14) return QString::number(days) + QStringLiteral(" giorni");
    if (days < 60) return QString::number(std::lround(days / 7.0)) + QStringLiteral(" sett");
    return QString::number(std::lround(days / 30.0)) + QStringLiteral(" mesi");
}

QStringList photoCategories(const QList<QJsonObject>& photos) {
    QSet<QString> seen;
    for (const QJsonObject& p : photos)
        if (const QString tag = photoTagOf(p); !tag.isEmpty()) seen.insert(tag);
    QStringList out(seen.cbegin(), seen.cend());
    std::sort(out.begin(), out.end());
    return out;
}

QString typedPhotoTag(const QString& text) { return text.trimmed().toUpper(); }

// Clamped while still 64 bits wide, so a huge stored number cannot wrap when it becomes an int.
int boundedPhotoColumns(qint64 wanted) { return int(std::clamp<qint64>(wanted, kPhotoColumnsMin, kPhotoColumnsMax)); }

int photoTileSide(int width, int columns) {
    columns = std::max(columns, 1);
    // Rounded down so that a row never exceeds the section: 401 wide with 3 columns gives (401 -
    // 16) / 3 = 128.3, so 128, and the row takes 400. A section narrower than its gaps gives 0.
    return std::max(0, int(std::floor((width - (columns - 1) * 8) / double(columns))));
}

QString resolvePhotoUrl(const QString& backendBase, const QString& value) {
    if (value.isEmpty()) return QString();
    if (value.startsWith(QLatin1String("http"))) return value;
    const bool baseSlash = backendBase.endsWith(QLatin1Char('/'));
    const bool pathSlash = value.startsWith(QLatin1Char('/'));
    if (baseSlash && pathSlash) return backendBase + value.mid(1);
    if (baseSlash || pathSlash) return backendBase + value;
    return backendBase + QLatin1Char('/') + value;
}

QByteArray preparePhotoUpload(const QByteArray& bytes) {
    QBuffer source;
    source.setData(bytes);
    QImageReader reader(&source);
    reader.setAutoTransform(true);  // the camera's orientation
    // Decoded at the size it is sent at (a 12-megapixel photo is never decoded whole), turned as the camera says.
    if (const QSize stored = reader.size(); stored.isValid()) {
        // The flag for a quarter turn is also part of the 270-degree and the mirrored quarter-turn
        // values, so one test covers each case where width and height swap.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        if (upright.width() > kPhotoUploadMaxWidth || upright.height() > kPhotoUploadMaxHeight) {
            const QSize fitted = upright.scaled(kPhotoUploadMaxWidth, kPhotoUploadMaxHeight, Qt::KeepAspectRatio);
            // The scaled size applies before the turn, so it is given in the stored orientation. A
            // 4000 × 3000 picture marked as turned is 3000 × 4000 upright, fits as 1200 × 1600 and
            // is requested as 1600 × 1200.
            reader.setScaledSize(turned ? fitted.transposed() : fitted);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Catches pictures whose size the reader could not tell before decoding; those arrive here at
    // full size.
    if (image.width() > kPhotoUploadMaxWidth || image.height() > kPhotoUploadMaxHeight)
        image = image.scaled(kPhotoUploadMaxWidth, kPhotoUploadMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // A JPEG has no transparency: the clear parts on white.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    // A failed encoding gives the same empty result as unreadable bytes, so callers have one
    // failure to test for.
    if (!image.save(&sink, "JPG", 85)) return {};
    return out;
}
