#pragma once
// What the progress photo gallery computes without widgets: the photo list
// read from the backend's answer, the day of a photo, the filters, the
// month groups with their headers, the period the photos span, the tile
// side, the column bounds, the tags, the picture's address and the picture
// prepared for an upload.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct PhotoMonthGroup {
    QDate month;  // the first day of the month
    QList<QJsonObject> photos;
};

// The "photos" of an answer, in the order delivered, entries that are not
// objects dropped; a missing or null "photos" is an empty list. None (a
// failed load) when the answer is not an object or "photos" is not an array.
std::optional<QList<QJsonObject>> readPhysiquePhotos(const QJsonValue& answer);

// The day of a photo: an ISO 8601 calendar date or date-time (T or a space,
// optional seconds and fraction, Z or an offset; the basic forms too), the
// day as written. None when missing, empty or unreadable.
std::optional<QDate> parsePhotoDate(const QJsonValue& value);

// The photo's identity ("photo_id", an integer), its tag upper-cased (empty: none).
std::optional<qint64> photoIdOf(const QJsonObject& photo);
QString photoTagOf(const QJsonObject& photo);
bool photoIsFavourite(const QJsonObject& photo);

struct PhotoFilter {
    std::optional<QString> category;  // upper case
    bool favouritesOnly = false;
    bool active() const { return category.has_value() || favouritesOnly; }
    bool operator==(const PhotoFilter&) const = default;
};
QList<QJsonObject> filterPhotos(const QList<QJsonObject>& photos, const PhotoFilter& filter);

// The dated photos by month, newest month first, the list's order inside a
// month; undated photos are in no group.
QList<PhotoMonthGroup> groupPhotosByMonth(const QList<QJsonObject>& photos);

// "MARZO 2025 · 3 foto" ("MARCH 2025 · 3 foto" in English).
QString photoMonthHeader(const QDate& month, int count);
// "14 mar" ("14 Mar"); the raw text when it does not read as a date; empty without one.
QString photoDayShort(const QJsonObject& photo);
// How long the photos span up to now: "13 giorni", "2 sett", "3 mesi"; "0 giorni" without a dated photo.
QString photoPeriodLabel(const QList<QJsonObject>& photos, const QDateTime& now);

// The distinct tags of the photos, upper-cased, in character order.
QStringList photoCategories(const QList<QJsonObject>& photos);
// A typed tag: trimmed and upper-cased.
QString typedPhotoTag(const QString& text);

// The column count within 3 to 6.
int boundedPhotoColumns(qint64 wanted);
inline constexpr int kPhotoColumnsMin = 3;
inline constexpr int kPhotoColumnsMax = 6;
inline constexpr const char* kPhotoColumnsPref = "photos_grid_cols";
// The side of a tile in a section `width` wide with `columns` tiles 8 apart.
int photoTileSide(int width, int columns);

// The picture's address: an address beginning with "http" as it is, a
// backend path joined to the backend's address with one "/".
QString resolvePhotoUrl(const QString& backendBase, const QString& value);

// The picture decoded, fitted into 1200 × 1600 (never enlarged) and encoded
// as JPEG; empty when the bytes are not a picture.
QByteArray preparePhotoUpload(const QByteArray& bytes);
inline constexpr int kPhotoUploadMaxWidth = 1200;
inline constexpr int kPhotoUploadMaxHeight = 1600;
