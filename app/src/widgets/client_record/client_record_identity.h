#pragma once
// The top of the client record: the identity header (picture or initials,
// name, "@username", e-mail and phone) with the churn badge under it.

#include <QJsonObject>
#include <QJsonValue>
#include <QWidget>

class RecordIdentityHeader : public QWidget {
    Q_OBJECT
public:
    // identity: the reply's "identity" block (empty when missing); churn: its
    // "churn" block (anything but an object draws no badge).
    RecordIdentityHeader(const QJsonObject& identity, const QJsonValue& churn, QWidget* parent = nullptr);
};

// The churn badge alone: a rounded chip with a status icon and the label.
QWidget* recordChurnBadge(const QJsonValue& churn, QWidget* parent = nullptr);
