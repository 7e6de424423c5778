#pragma once
// Idempotency keys of mutations that may reach the backend more than once
// (a queued resend, a repeated tap): a random UUID version 4 as text,
// 36 characters, lower-case hexadecimal with dashes.

#include <QString>
#include <QUuid>

inline QString generateIdempotencyKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
