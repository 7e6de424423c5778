#pragma once
// The three ways a read fails that a person can tell apart, as a test makes
// the fake backend fail one, with the words the program says for each: the
// backend never answers (the time-out), the connection drops (no server),
// or the backend refuses (a 500), which each view words in its own sentence.
//
//   for (const testsupport::ReadFailure& one : testsupport::readFailures("Impossibile caricare il post")) {
//       SCOPED_TRACE(one.name);
//       ... the route answers one.reply; the view reads one.text, with "Riprova" ...
//   }

#include <QList>
#include <QString>

#include "support/fake_backend.h"

namespace testsupport {

struct ReadFailure {
    const char* name;
    fake::Reply reply;
    QString text;
};

inline QList<ReadFailure> readFailures(const QString& refusedText) {
    return {
        {"timed-out", fake::Reply::silent(), QStringLiteral("Il server non ha risposto in tempo. Riprova.")},
        {"no-server", fake::Reply::dropped(), QStringLiteral("Impossibile raggiungere il server. Controlla la connessione.")},
        {"refused", fake::Reply::detail(500, QStringLiteral("down")), refusedText},
    };
}

}  // namespace testsupport
