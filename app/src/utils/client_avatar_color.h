#pragma once
// The colour of a client's initials avatar: stable for a name.

#include <QColor>
#include <QString>

QColor clientAvatarColor(const QString& name);
