#include "l10n/app_lang.h"

namespace {
struct AppLangState {
    QString role;
    QString language = QStringLiteral("it");
    QHash<QString, QString> english;
};
AppLangState& appLangState() {
    static AppLangState s;
    return s;
}
}  // namespace

QString AppLang::t(const QString& italian) {
    if (!isEnglish()) return italian;
    return appLangState().english.value(italian, italian);
}

QString AppLang::tArgs(const QString& italian, const QVariantMap& args) {
    // The template is translated first, then its placeholders are filled in
    // one pass: a value that itself holds "{name}" is not replaced again, and
    // a placeholder without a value stays as written.
    const QString text = t(italian);
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0) break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) break;
        const QString name = text.mid(open + 1, close - open - 1);
        const auto it = args.constFind(name);
        if (it == args.cend()) {
            // Not a known placeholder: keep the brace and look again after it.
            out += QStringView(text).mid(pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out += QStringView(text).mid(pos, open - pos);
        out += it.value().toString();
        pos = close + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

bool AppLang::isEnglish() {
    const auto& s = appLangState();
    return (s.role == QLatin1String("client") || s.role == QLatin1String("trainer")) &&
           s.language == QLatin1String("en");
}

void AppLang::setRole(const QString& role) { appLangState().role = role; }
QString AppLang::role() { return appLangState().role; }
void AppLang::setLanguage(const QString& code) { appLangState().language = code; }
QString AppLang::language() { return appLangState().language; }

void AppLang::addEnglish(const QHash<QString, QString>& entries) { appLangState().english.insert(entries); }
