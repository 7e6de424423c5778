#pragma once
// The service fee the platform adds to a payment, as the backend quotes it
// before the client pays.

#include <QJsonObject>
#include <QString>

struct ServiceFeeQuote {
    qint64 amountCents = 0;
    qint64 clientFeeCents = 0;
    qint64 totalCents = 0;
    bool exempt = false;
    QString payer = QStringLiteral("client");  // "client" or "gym"

    bool gymPays() const { return payer == QLatin1String("gym"); }

    // Throws json::JsonTypeError when "amount_cents" or "total_cents" is
    // missing or not a number, or when an amount does not fit in a qint64.
    static ServiceFeeQuote fromJson(const QJsonObject& json);
};
