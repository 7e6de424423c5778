#pragma once
// Turns a stored image reference (a full URL or a backend path) into the URL
// to load, asking the hosted file storage and Cloudinary for the size at
// which the picture is shown.

#include <QString>
#include <optional>

namespace ImageUrls {

// The Cloudinary delivery host whose "/upload/" URLs get size transformations
// (the build setting MOVARA_CLOUDINARY_HOST unless overridden).
QString cloudinaryHost();
// Overrides the Cloudinary host for this process; the empty text restores the build setting.
void setCloudinaryHost(const QString& host);

}  // namespace ImageUrls

// None or empty gives none; a text starting with "http" is returned as it is;
// anything else is appended to the backend base URL as it is.
std::optional<QString> resolveImageUrl(const std::optional<QString>& url);
// The resolved URL asked for at width (and height, when given): hosted-storage
// public objects go through the storage's render endpoint, Cloudinary uploads
// get w_/h_/c_fill/q_auto/f_auto; other URLs are returned resolved, unchanged.
std::optional<QString> thumbnailUrl(const std::optional<QString>& url, int width,
                                    std::optional<int> height = std::nullopt);
// thumbnailUrl at 800 wide.
std::optional<QString> feedImageUrl(const std::optional<QString>& url);
// thumbnailUrl at 320 wide.
std::optional<QString> thumbGridUrl(const std::optional<QString>& url);
// thumbnailUrl at 96 x 96.
std::optional<QString> avatarSm(const std::optional<QString>& url);
// thumbnailUrl at 192 x 192.
std::optional<QString> avatarMd(const std::optional<QString>& url);
// thumbnailUrl at 384 x 384.
std::optional<QString> avatarLg(const std::optional<QString>& url);
