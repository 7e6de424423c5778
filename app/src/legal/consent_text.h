#pragma once
// The legal texts of the data-sharing consent: the privacy notice a client
// confirms before a professional sees any of his data, its version, and the
// reason shown for each data scope. They are shown as written, in Italian,
// whatever the language of the program.

#include <QHash>
#include <QString>

namespace consent_text {

// The version of the notice the client confirms.
inline constexpr const char* kNoticeVersion = "v2";

struct ConsentScopeInfo {
    QString reason;
};

// The notice, whole.
QString privacyNotice();
// Scope key → why a professional asks for it.
const QHash<QString, ConsentScopeInfo>& scopeInfo();

}  // namespace consent_text
