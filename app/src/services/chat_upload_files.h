#pragma once
// The bytes of the chat's own media sends that have not gone through yet: a
// photo, video or document still uploading, or failed, is kept on disk under
// <AppDataLocation>/chat_uploads until its upload went through or its row was
// deleted, so that it can be sent again after its conversation was left or
// the program restarted. One file per pending row id ("<id>.bin", and the
// video's preview picture "<id>.thumb"); all of them go at every account
// change, with the local messages.

#include <QByteArray>
#include <QString>
#include <optional>

namespace chat_upload_files {

// <AppDataLocation>/chat_uploads.
QString folder();
// Writes the bytes (and the preview picture when there is one); false when
// they are not on disk (then nothing of them is kept).
bool save(const QString& pendingId, const QByteArray& bytes, const QByteArray& thumb);
// The bytes kept for the row; none when there are none.
std::optional<QByteArray> bytes(const QString& pendingId);
// The preview picture kept for the row; empty when there is none.
QByteArray thumb(const QString& pendingId);
void remove(const QString& pendingId);
void removeAll();

}  // namespace chat_upload_files
