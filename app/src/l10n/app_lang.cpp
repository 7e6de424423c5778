#include "l10n/app_lang.h"

namespace {
struct LangState {
    QString role;
    QString language = QStringLiteral("it");
    QHash<QString, QString> english;
};
LangState& state() {
    static LangState s;
    return s;
}
}  // namespace

QString AppLang::t(const QString& italian) {
    if (!isEnglish()) return italian;
    return state().english.value(italian, italian);
}

QString AppLang::tArgs(const QString& italian, const QVariantMap& args) {
    QString text = t(italian);
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
    return text;
}

bool AppLang::isEnglish() {
    const auto& s = state();
    return (s.role == QLatin1String("client") || s.role == QLatin1String("trainer")) &&
           s.language == QLatin1String("en");
}

void AppLang::setRole(const QString& role) { state().role = role; }
QString AppLang::role() { return state().role; }
void AppLang::setLanguage(const QString& code) { state().language = code; }
QString AppLang::language() { return state().language; }

void AppLang::addEnglish(const QHash<QString, QString>& entries) { state().english.insert(entries); }
