/*
 * Replaces old meal-type keys in a single lookup in a fixed table: "merenda" becomes
 * "spuntino_pomeriggio".
 */
#include "utils/meal_types.h"

#include <QHash>

QString canonicalMealType(const QString& key) {
    static const QHash<QString, QString> legacy = {
        {"spuntino", "spuntino_mattina"}, {"spuntino_pom", "pre_merenda"}, {"merenda", "spuntino_pomeriggio"},
        {"spuntino_ser", "spuntino_sera"}, {"pasto", "pranzo"},
    };
    return legacy.value(key, key);
}
