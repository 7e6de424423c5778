#pragma once
// The notifications list's pieces shared by every role's bell.
//
// notifKind: what an entry of the notifications list shows for its "type"
// (exact, case-sensitive): a tint, an icon and an upper-case category
// label, translated when English is active. Unknown types, and no type,
// are a grey "Notifica". Built on every call.

#include "icons/app_glyph.h"

#include <QColor>
#include <QString>

struct NotificationKind {
    QColor color;
    AppGlyph icon;
    QString label;  // already through AppLang::t
};

NotificationKind notifKind(const QString& type);
