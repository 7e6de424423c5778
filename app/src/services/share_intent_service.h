#pragma once
// What the system's share function hands the app: texts and links, photos,
// videos and documents. The desktop has no way to share into an
// application, so `init` does nothing here; platforms that have one put the
// received items into `pendingIncomingShare`. Consumers take a non-empty
// list, set the value back to none and open the share picker.

#include "core/provider.h"

#include <QList>
#include <QString>

#include <optional>

enum class SharedMediaKind { image, video, text, file, url };

struct SharedMediaItem {
    QString value{};  // a file path, a "file://" or "content://" address, a link or a text
    SharedMediaKind kind = SharedMediaKind::file;
    QString mimeType{};                 // empty when the sender named none
    std::optional<qint64> durationMs{};  // videos
    bool operator==(const SharedMediaItem&) const = default;
};

using IncomingShare = std::optional<QList<SharedMediaItem>>;

// The items shared in and not yet consumed, or none.
extern const core::StateProvider<IncomingShare> pendingIncomingShare;

class ShareIntentService {
public:
    static ShareIntentService& instance();
    // Starts receiving shared media: nothing to receive on the desktop.
    void init();
};
