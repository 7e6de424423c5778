#include "utils/name_order.h"

#include "l10n/app_lang.h"

#include <QCollator>
#include <QLocale>

namespace name_order {

namespace {

// One collator per language and thread: QCollator is cheap to ask, costly to make.
const QCollator& collator(bool english) {
    thread_local const QCollator made[2] = {
        [] {
            QCollator c{QLocale(QLocale::Italian)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }(),
        [] {
            QCollator c{QLocale(QLocale::English)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }(),
    };
    return made[english ? 1 : 0];
}

}  // namespace

bool before(const QString& a, const QString& b, bool english) {
    // Names only case apart are equal: a stable sort keeps them as they came.
    return collator(english).compare(a, b) < 0;
}

bool before(const QString& a, const QString& b) { return before(a, b, AppLang::isEnglish()); }

QCollatorSortKey sortKey(const QString& name, bool english) { return collator(english).sortKey(name); }

QCollatorSortKey sortKey(const QString& name) { return sortKey(name, AppLang::isEnglish()); }

}  // namespace name_order
