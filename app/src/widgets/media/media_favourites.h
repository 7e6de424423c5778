#pragma once
// Favourite GIFs and saved stickers from chats and comments: the starred
// GIF set of this run (with a revision counter GIF grids reload on), adding
// and removing a GIF, copying a sticker into the user's own stickers, and the
// long-press / secondary-click sheet any GIF or sticker bubble can get.

#include "core/tick.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

bool isGifStarred(const QString& url);
// The URLs of a favourites list a GIF grid just loaded.
void noteGifFavourites(const QStringList& urls);
// Sign-out: forgets the set until it is loaded again.
void clearGifFavouritesCache();
bool gifFavouritesLoaded();
// Increases after every successful add or remove (never resets).
core::Tick& gifFavouritesRevision();

QCoro::Task<bool> addGifToFavourites(QWidget* context, core::ProviderContainer& container, QString url,
                                     std::optional<QString> preview = std::nullopt,
                                     std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
QCoro::Task<bool> removeGifFromFavourites(QWidget* context, core::ProviderContainer& container, QString url);
// Downloads the sticker (https only; loopback http for tests), checks that
// it is an image (content type image/*, at most kStickerMaxBytes, bytes of
// a WebP, GIF, JPEG or PNG file) and uploads it as a custom sticker.
QCoro::Task<bool> saveStickerToFavourites(QWidget* context, core::ProviderContainer& container, QString url);
inline constexpr qint64 kStickerMaxBytes = 5 * 1024 * 1024;
// The most sticker files read from one choice.
inline constexpr int kStickerBatchMax = 100;

// "webp", "gif", "jpg" or "png" from the first bytes.
QString stickerExt(const QByteArray& bytes);
// Whether the bytes start like a WebP, GIF, JPEG or PNG file.
bool looksLikeStickerImage(const QByteArray& bytes);

// Makes a long press or a secondary click on the bubble open the favourite
// sheet, for a "gif" or "sticker" with a URL; otherwise leaves it alone.
// Returns the bubble.
QWidget* favouriteOnHold(QWidget* context, core::ProviderContainer& container, QWidget* bubble, const QString& type,
                         const QString& fileUrl);
// The sheet (narrow windows) or dialog (600 wide and more) with the media
// and its one action; completes when it is closed.
QCoro::Task<void> showMediaFavouriteSheet(QWidget* context, core::ProviderContainer& container, QString type,
                                          QString fileUrl);
