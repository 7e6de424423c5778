#include "core/ordered_json.h"

#include "core/json.h"

namespace json {

QByteArray objectText(const QList<QPair<QString, QByteArray>>& members) {
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        out += compact(QJsonValue(members.at(i).first));
        out += ':';
        out += members.at(i).second;
    }
    out += '}';
    return out;
}

QByteArray arrayText(const QList<QByteArray>& items) {
    QByteArray out("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items.at(i);
    }
    out += ']';
    return out;
}

}  // namespace json
