/*
 * Reads an XML export in one streaming pass into cards, their sessions and their exercises. An
 * element counts only at its expected depth and, below the card, inside an open parent; others are
 * skipped but still use up the depth and element limits. Each refusal returns at once through one
 * helper, which hands back an export holding the error and no cards. The caller turns that error
 * into a translated message.
 */
#include "utils/evolution_xml.h"

#include "l10n/app_lang.h"

#include <QXmlStreamReader>

namespace evolution_detail {

// Gives no value when the text isn't wholly an integer, so a missing number stays distinct from 0:
// " 45 " gives 45, while "", "8-10" and "45 min" give nothing.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Starts from a fresh export, so cards read before the failure never reach the caller.
EvolutionExport failed(EvolutionExport::Error error, QString detail = {}) {
    EvolutionExport out;
    out.error = error;
    out.errorDetail = std::move(detail);
    return out;
}

}  // namespace evolution_detail

int EvolutionExport::sessionCount() const {
    int n = 0;
    for (const EvolutionCard& card : cards) n += int(card.sessions.size());
    return n;
}

QString EvolutionExport::errorText() const {
    switch (error) {
    case Error::none: return {};
    case Error::tooLarge: return AppLang::t(QStringLiteral("Il file supera gli 8 MB"));
    case Error::doctype: return AppLang::t(QStringLiteral("Il file contiene una dichiarazione DTD o entità non ammesse"));
    case Error::tooDeep: return AppLang::t(QStringLiteral("Struttura XML troppo annidata"));
    case Error::tooManyElements: return AppLang::t(QStringLiteral("Il file contiene troppi elementi"));
    case Error::textTooLong: return AppLang::t(QStringLiteral("Il file contiene un testo troppo lungo"));
    // The one message that uses errorDetail, filled with the line number and the reader's own
    // text.
    case Error::malformed: return AppLang::tArgs(QStringLiteral("XML non leggibile ({e})"), {{QStringLiteral("e"), errorDetail}});
    case Error::notEvolution: return AppLang::t(QStringLiteral("Non è un export di Evolution Fit"));
    case Error::empty: return AppLang::t(QStringLiteral("Nessuna scheda nel file"));
    case Error::cancelled: return AppLang::t(QStringLiteral("Lettura annullata"));
    }
    return {};
}

EvolutionExport readEvolutionExport(const QByteArray& xml, const core::CancelFlag* cancel) {
    using namespace evolution_detail;
    using E = EvolutionExport::Error;
    if (xml.size() > kEvolutionXmlMaxBytes) return failed(E::tooLarge);
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    // Belt and braces: no DTD passes below, so nothing could be expanded anyway.
    reader.setEntityExpansionLimit(0);
    EvolutionExport out;
    int depth = 0;
    int elements = 0;
    bool sawRoot = false;
    // Both point at the last element of a list that can move its elements when it grows, so each
    // is taken again after its append, and a new card resets the session.
    EvolutionCard* card = nullptr;
    EvolutionSession* session = nullptr;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        // Any DOCTYPE is refused, even one declaring nothing. Predefined references such as &amp;
        // arrive as ordinary characters and pass.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: return failed(E::doctype);
        case QXmlStreamReader::StartElement: {
            // Polled once per element; a null flag means the reading can't be cancelled.
            if (cancel && cancel->cancelled()) return failed(E::cancelled);
            // The root has depth 1, so a card sits at 3, its sessions at 4 and their exercises at
            // 5.
            if (++depth > kEvolutionXmlMaxDepth) return failed(E::tooDeep);
            if (++elements > kEvolutionXmlMaxElements) return failed(E::tooManyElements);
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                if (a.value().size() > kEvolutionXmlMaxText) return failed(E::textTooLong);
            const auto attr = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toString().trimmed(); };
            const QStringView name = reader.name();
            if (depth == 1) {
                if (name != QLatin1String("EvolutionFit")) return failed(E::notEvolution);
                sawRoot = true;
            } else if (name == QLatin1String("Centro") && depth == 2) {
                out.centre = attr("nome");
            } else if (name == QLatin1String("Scheda") && depth == 3) {
                EvolutionCard c;
                c.code = attr("codice");
                c.name = attr("nome");
                c.goal = attr("obiettivo");
                c.level = attr("livello");
                c.weeks = wholeNumber(attr("settimane"));
                out.cards.append(c);
                card = &out.cards.last();
                session = nullptr;
            } else if (name == QLatin1String("Seduta") && depth == 4 && card) {
                EvolutionSession s;
                s.name = attr("nome");
                s.durationMinutes = wholeNumber(attr("durata"));
                card->sessions.append(s);
                session = &card->sessions.last();
            } else if (name == QLatin1String("Esercizio") && depth == 5 && session) {
                EvolutionExercise e;
                e.code = attr("codice");
                e.name = attr("nome");
                e.sets = wholeNumber(attr("serie"));
                e.reps = attr("ripetizioni");
                e.restSeconds = wholeNumber(attr("recupero"));
                e.notes = attr("note");
                // An exercise without a name is dropped; other missing attributes just stay empty
                // or unset.
                if (!e.name.isEmpty()) session->exercises.append(e);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Depth is still that of the closing element: the end of a card comes at 3, clears the
            // pointer, then leaves 2. Decrementing first would clear the wrong level.
            if (depth == 3) card = nullptr;
            if (depth == 4) session = nullptr;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Long runs of pure whitespace, such as indentation, are let through.
            if (reader.text().size() > kEvolutionXmlMaxText && !reader.isWhitespace()) return failed(E::textTooLong);
            break;
        default: break;
        }
    }
    // A parse error also ends the loop, so it must be told apart from a normal end before the
    // result is used.
    if (reader.hasError()) {
        // A reference to an entity the document never declared, or one the limit stopped.
        if (reader.error() == QXmlStreamReader::NotWellFormedError && reader.errorString().contains(QLatin1String("ntity")))
            return failed(E::doctype);
        return failed(E::malformed, QStringLiteral("%1, %2").arg(reader.lineNumber()).arg(reader.errorString()));
    }
    if (!sawRoot) return failed(E::notEvolution);
    // Cards without any session bring nothing.
    QList<EvolutionCard> kept;
    // A session without exercises is enough to keep its card.
    for (const EvolutionCard& c : out.cards)
        if (!c.sessions.isEmpty()) kept.append(c);
    out.cards = kept;
    if (out.cards.isEmpty()) return failed(E::empty);
    return out;
}
