#pragma once
// The program's own files on a computer several accounts share: every folder
// it makes for itself is 0700 and every file it keeps there 0600, whatever
// the process's umask, so another account reads nothing of the CRM, the
// cached replies or the images. Files the person saves where they choose
// (Downloads, Pictures) are not made private here.

#include <QString>

namespace core {

// Creates `folder` and its missing parents; each folder created here and
// `folder` itself end 0700. False when it cannot be made (or is not a folder).
bool makePrivateFolder(const QString& folder);

// Sets a file of the program's own to 0600. False when it is not there or
// the mode cannot be set.
bool makePrivateFile(const QString& path);

// A folder for the program's short-lived files (a voice note being
// recorded, a certificate opened in the system viewer) that only this user
// can enter: "<runtime folder>/movara/<leaf>" when the session has a runtime
// folder of this user's own, else "<temp folder>/movara-<uid>/<leaf>". A
// folder found there that is a link, is not a folder or belongs to someone
// else is never used (another account could have made it first); the empty
// text then. Each folder made here is 0700.
QString privateTempFolder(const QString& leaf);

}  // namespace core
