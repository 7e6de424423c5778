#pragma once
// How a screen names a person it got from the backend: the person's own name
// where the record carries one, the login name only when it does not, and a
// fallback ("?") when neither is there. Every list of people (shift swaps,
// the planner's filter, commissions, a role's holders) takes it from here, so
// a person reads alike in a list and in the blocks beside it.

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <initializer_list>

namespace person_name {

// The first of the keys whose value is a text that is not blank, trimmed;
// empty when none is.
QString firstText(const QJsonObject& record, std::initializer_list<QLatin1StringView> keys);
// The record's "name", else its "username", else the fallback.
QString of(const QJsonObject& record, const QString& fallback = QStringLiteral("?"));
// The same with the record's own keys: the name keys in order, then the username key.
QString of(const QJsonObject& record, std::initializer_list<QLatin1StringView> nameKeys, QLatin1StringView usernameKey,
           const QString& fallback = QStringLiteral("?"));
// The upper-cased first letter of a shown name, "?" for none or for the fallback itself.
QString initialOf(const QString& shown);

}  // namespace person_name
