/*
 * Serves interface texts in Italian or English and holds the process-wide role and language code
 * that decide between them. Lookups ask isEnglish first, so in Italian the text comes back
 * unchanged and no table is built. Two signals exist side by side: the notifier reports a changed
 * code, while the tick is raised by set and by a role change that alters the outcome. Loading and
 * setting the code directly reach only the notifier.
 */
#include "l10n/app_lang.h"

#include "core/prefs.h"
#include "l10n/app_lang_en.h"

namespace l10n {

// True means that the code is accepted, not that it changed: setting "it" twice returns true both
// times without a second signal. The value is stored before the signal, so receivers already read
// the new one.
bool LanguageCode::setValue(const QString& code) {
    if (code != QLatin1String("it") && code != QLatin1String("en")) return false;
    if (code == m_value) return true;
    m_value = code;
    Q_EMIT changed(m_value);
    return true;
}

}  // namespace l10n

namespace {

struct AppLangState {
    QString role;  // empty: none
    // The compiled rows with the added entries on top; rebuilt on the next
    // English lookup after addEnglish.
    QHash<QString, QString> english;
    // Kept apart from the compiled rows because a rebuild clears the merged table and has to put
    // these back.
    QHash<QString, QString> added;
    bool englishBuilt = false;
};

AppLangState& appLangState() {
    static AppLangState s;
    return s;
}

const QHash<QString, QString>& appLangEnglishTable() {
    auto& s = appLangState();
    if (!s.englishBuilt) {
        s.english.clear();
        for (const auto& rows : l10n::englishTables())
            for (const auto& row : rows) s.english.insert(QString::fromUtf8(row.italian), QString::fromUtf8(row.english));
        // Inserted last so that an added entry replaces a compiled row with the same Italian text.
        // Among the compiled rows, a later one replaces an earlier one in the same way.
        s.english.insert(s.added);
        s.englishBuilt = true;
    }
    return s.english;
}

struct AppLangServerFragment {
    const char* italian;
    const char* english;
};

// Applied in this order: the longer sentences come before the fragments they contain.
constexpr AppLangServerFragment kAppLangServerFragments[] = {
    {"Hai già inviato una richiesta di messaggio: potrai scrivere ancora quando la accetta.",
     "You've already sent a message request: you can write again once it's accepted."},
    {"Non puoi scrivere a questo utente: ha rifiutato la tua richiesta di messaggio.",
     "You can't message this user: they declined your message request."},
    {"ti ha menzionato in una storia", "mentioned you in a story"},
    {"vuole essere tuo amico", "wants to be your friend"},
    {"ha cambiato la descrizione del gruppo", "changed the group description"},
    {"ha cambiato il nome del gruppo", "changed the group name"},
    {"Ha risposto alla tua storia", "Replied to your story"},
    {"Risposta alla storia", "Reply to your story"},
    {"ha messo like alla tua storia", "liked your story"},
    {"ha reagito", "reacted"},
    {"alla tua storia", "to your story"},
    {"ti ha menzionato", "mentioned you"},
};

const QList<std::pair<QString, QString>>& appLangServerTable() {
    static const QList<std::pair<QString, QString>> table = [] {
        QList<std::pair<QString, QString>> out;
        for (const auto& f : kAppLangServerFragments)
            out.append({QString::fromUtf8(f.italian), QString::fromUtf8(f.english)});
        return out;
    }();
    return table;
}

// The null test comes first because toString would turn a null value into an empty text.
QString appLangValueText(const QVariant& value) {
    if (value.isNull()) return QStringLiteral("null");
    return value.toString();
}

}  // namespace

QString AppLang::t(const QString& italian) {
    if (!isEnglish()) return italian;
    const auto& table = appLangEnglishTable();
    const auto it = table.constFind(italian);
    return it == table.cend() ? italian : it.value();
}

QString AppLang::tIn(const char* context, const QString& italian) {
    if (!isEnglish()) return italian;
    const auto& table = appLangEnglishTable();
    const auto it = table.constFind(QString::fromUtf8(context) + QLatin1Char('|') + italian);
    // The fallback looks up the bare text, so a missing "<context>|Esci" row leads to "Esci", and
    // without that row the Italian text is shown, never the context prefix.
    return it == table.cend() ? t(italian) : it.value();
}

QString AppLang::tArgs(const QString& italian, const QVariantMap& args) {
    // Translation comes before filling in, because the table is keyed by the text with its
    // placeholders still in place.
    QString result = t(italian);
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        const QString placeholder = QLatin1Char('{') + it.key() + QLatin1Char('}');
        // Keys run in sorted order on the running result: with a = "{b}" and b = "2", the text
        // "{a}" ends as "2". A placeholder without an argument stays visible.
        result.replace(placeholder, appLangValueText(it.value()));
    }
    return result;
}

QString AppLang::tServer(const QString& text) {
    if (!isEnglish() || text.isEmpty()) return text;
    QString result = text;
    // Order matters: if "ti ha menzionato" ran first, "ti ha menzionato in una storia" would end
    // as "mentioned you in una storia". Words outside the known fragments stay as they came.
    for (const auto& [italian, english] : appLangServerTable()) result.replace(italian, english);
    return result;
}

bool AppLang::roleAllowed() {
    const QString& role = appLangState().role;
    return role == QLatin1String("client") || role == QLatin1String("trainer");
}

bool AppLang::isEnglish() { return roleAllowed() && notifier().value() == QLatin1String("en"); }

void AppLang::setRole(const QString& role) {
    const bool wasEnglish = isEnglish();
    appLangState().role = role;
    // Compares the outcome, not the role: with code "en", going from no role to "client" ticks,
    // but "client" to "trainer" does not.
    if (isEnglish() != wasEnglish) tick().increment();
}

void AppLang::setRoleSilently(const QString& role) { appLangState().role = role; }

QString AppLang::role() { return appLangState().role; }

void AppLang::load(core::Prefs& prefs) {
    try {
        const auto stored = prefs.getString(prefsKey());
        if (stored && (*stored == QLatin1String("it") || *stored == QLatin1String("en"))) notifier().setValue(*stored);
    } catch (...) {
        // The code stays as it is.
    }
}

void AppLang::set(const QString& code, core::Prefs& prefs) {
    if (code != QLatin1String("it") && code != QLatin1String("en")) return;
    // An unchanged code returns before the write, so a choice made through setLanguage is not
    // stored by a later set with the same code.
    if (code == notifier().value()) return;
    notifier().setValue(code);
    // Listeners are told before the write, so a failure to store cannot hold back the switch on
    // screen.
    tick().increment();
    try {
        prefs.setString(prefsKey(), code);
        prefs.sync();
    } catch (...) {
        // The language in memory has changed all the same.
    }
}

QLocale AppLang::locale() { return QLocale(isEnglish() ? QLocale::English : QLocale::Italian); }

QStringList AppLang::months() {
    QStringList out;
    const QLocale here = locale();
    // The standalone form is the name used by itself, which in some languages differs from the
    // form inside a date.
    for (int m = 1; m <= 12; ++m) out << here.standaloneMonthName(m, QLocale::LongFormat);
    return out;
}

QStringList AppLang::monthsShort() {
    QStringList out;
    const QLocale here = locale();
    // Locale data may end short names with a dot; it is removed so that labels look alike in both
    // languages.
    for (int m = 1; m <= 12; ++m) out << here.standaloneMonthName(m, QLocale::ShortFormat).remove(QLatin1Char('.'));
    return out;
}

QStringList AppLang::weekdays() {
    QStringList out;
    const QLocale here = locale();
    // QLocale numbers Monday as 1, which puts it at index 0 here.
    for (int d = 1; d <= 7; ++d) out << here.standaloneDayName(d, QLocale::LongFormat);
    return out;
}

QStringList AppLang::weekdaysShort() {
    QStringList out;
    const QLocale here = locale();
    for (int d = 1; d <= 7; ++d) out << here.standaloneDayName(d, QLocale::ShortFormat).remove(QLatin1Char('.'));
    return out;
}

l10n::LanguageCode& AppLang::notifier() {
    static l10n::LanguageCode code;
    return code;
}

core::Tick& AppLang::tick() {
    static core::Tick value;
    return value;
}

QString AppLang::language() { return notifier().value(); }

void AppLang::setLanguage(const QString& code) { notifier().setValue(code); }

void AppLang::addEnglish(const QHash<QString, QString>& entries) {
    auto& s = appLangState();
    s.added.insert(entries);
    // Only marks the merged table as outdated, so several calls in a row cost one rebuild at the
    // next English lookup.
    s.englishBuilt = false;
}
