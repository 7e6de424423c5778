#pragma once
// The short texts and small readings of a chat message that the
// conversation, the inbox and the local conversation previews share: the
// preview line of the inbox, the snippet of the reply strip, times, day
// labels, sizes, durations, the address of a message's file and the colour
// of a group author.
//
// Messages are the server's JSON maps (see widgets/chat/chat_conversation.h);
// every key may be missing and nothing here throws.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace chat_texts {

// The line the inbox shows for a message: for a shared workout, split or
// diet its icon and the first line of its text (or "Workout", "Split",
// "Dieta"); else the content as it is; else "GIF", "Sticker", "📷 Foto",
// "🎥 Video", "🎙️ Vocale"; else "[allegato]".
QString previewFor(const QJsonObject& message);
// The one line of the reply strip: as the preview, with "🎞️ GIF" and
// "✨ Sticker" for those kinds.
QString replySnippetFor(const QJsonObject& message);

// "HH:mm" of a server time in local time; empty when it does not parse.
QString timeText(const QString& createdAt);
// Same calendar day (local time); a missing b is the same day only as a missing a.
bool sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
// The divider label of a day: "Oggi" (today or later), "Ieri", the weekday
// within six days, else "5 marzo" (with the year when it is another one).
QString dayLabel(const QDateTime& time, const QDate& today);

// "1.0 MB" from 1048576 bytes, "2 KB" from 1536, "1023 B".
QString fileSizeText(qint64 bytes);
// "m:ss" of a number of seconds (a value that is not a number counts as 0).
QString durationText(const QJsonValue& seconds);

// The address of a message's file: empty for none, http(s) and "kalvo://"
// links unchanged, a backend path with the backend base URL in front.
QString mediaUrl(const QJsonValue& fileUrl);
// The address of a profile picture: empty for none, "http…" unchanged,
// anything else after the backend base URL.
QString profilePictureUrl(const QJsonValue& picture);

// The colour of a group author's name: one of eight, always the same for an id.
QColor senderColor(const QString& senderId);

}  // namespace chat_texts
