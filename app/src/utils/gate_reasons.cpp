/*
 * Maps the reason code of a refused entrance to an Italian text and passes that text through
 * AppLang::t. One constant table holds a row for each known code; findGateReason finds the row and
 * the three public functions each read one column of it. A code without a row gives a null
 * pointer, and each function then supplies its own fallback. Nothing translated is kept between
 * calls.
 */
#include "utils/gate_reasons.h"

#include "l10n/app_lang.h"

#include <QVariantMap>

namespace {

// One row of the table, holding pointers to string literals so that the table can be constexpr.
// Rows are filled by position and the four fields share one type, so a swapped order would compile
// and show the wrong text.
struct GateReasonTexts {
    // Compared as Latin-1, unlike the other columns, which are decoded as UTF-8, so codes must
    // stay plain ASCII.
    const char* code;
    const char* title;
    // Speaks to the member directly, as in "Rigeneralo e riprova".
    const char* hint;
    // Speaks to the front desk about the member, as in "deve rigenerarlo e riprovare" for the same
    // code.
    const char* staffHint;
};

// UTF-8 texts (accents and apostrophes as written).
constexpr GateReasonTexts kGateReasonTable[] = {
    {"subscription_expired", "Abbonamento scaduto", "Rivolgiti alla reception per rinnovare l'abbonamento.",
     "L'abbonamento è scaduto: proponi il rinnovo."},
    {"no_subscription", "Nessun abbonamento attivo", "Rivolgiti alla reception per rinnovare l'abbonamento.",
     "Nessun abbonamento attivo: va registrato."},
    {"subscription_unpaid", "Abbonamento non pagato",
     "Il pagamento dell'abbonamento non è andato a buon fine. Rivolgiti alla reception.",
     "Pagamento dell'abbonamento non riuscito: da sistemare."},
    {"invalid_subscription_period", "Periodo abbonamento non valido",
     "Contatta la palestra: c'è un problema con il tuo periodo di abbonamento.",
     "Periodo di abbonamento incoerente: controlla la scheda."},
    {"tesseramento_expired", "Tessera scaduta", "Rivolgiti alla reception per rinnovare la tessera EPS.",
     "Tessera EPS scaduta: da rinnovare."},
    {"tesseramento_missing", "Tessera mancante", "Rivolgiti alla reception per emettere la tessera EPS.",
     "Tessera EPS mancante: da emettere."},
    {"corsi_only_no_booking_today", "Nessuna lezione prenotata oggi",
     "Il tuo piano include solo i corsi: prenota una lezione per accedere alla palestra.",
     "Piano solo corsi senza una lezione prenotata oggi."},
    {"corsi_only_outside_window", "Fuori orario della lezione",
     "Puoi entrare con il QR da 30 min prima fino a fine lezione.",
     "Piano solo corsi: è fuori dalla finestra della sua lezione."},
    {"plan_outside_hours", "Fuori dalla fascia oraria del piano",
     "Il tuo abbonamento consente l'ingresso solo in alcune fasce orarie: le trovi nel tuo piano nell'app.",
     "Il piano del cliente ha fasce orarie ed è fuori orario: proponi un piano a orario pieno."},
    {"facility_plan_required", "Struttura non inclusa nel piano",
     "Questa struttura è riservata ad alcuni piani. Rivolgiti alla reception per passare a un piano che la include.",
     "Il piano non include questa struttura: proponi un piano che la include."},
    {"facility_full", "Sala al completo",
     "In questo momento non ci sono posti liberi. Prenota un orario dall'app per garantirti l'accesso.",
     "La sala è al completo in questo momento."},
    {"facility_closed", "Sala chiusa",
     "La sala è temporaneamente chiusa dal gestore. Controlla gli orari disponibili nell'app.",
     "La sala è chiusa in questa fascia."},
    {"token_expired", "Codice scaduto", "Il QR è scaduto prima della scansione. Rigeneralo e riprova.",
     "QR scaduto: deve rigenerarlo e riprovare."},
    {"not_member", "Non iscritto a questa palestra", "Lo scanner non ti riconosce come membro. Contatta lo staff.",
     "Non risulta iscritto a questa palestra."},
    {"inactive_member", "Account disattivato", "Il tuo account è stato disattivato. Chiedi allo staff di riattivarlo.",
     "Account disattivato: va riattivato."},
    {"not_in_gym", "Nessuna palestra collegata", "Non risulti iscritto a nessuna palestra. Contatta lo staff.",
     "Non è iscritto a nessuna palestra."},
    {"gym_not_found", "Palestra non trovata", "Riprova o contatta lo staff.",
     "Palestra non trovata per questo lettore."},
};

// The pointer refers to the constant table, so it stays valid for the whole run and the caller
// never frees it. No row has an empty code, so empty input gives null like an unknown code.
const GateReasonTexts* findGateReason(const QString& code) {
    // The first equal row wins; a second row with the same code would never be reached.
    for (const auto& entry : kGateReasonTable)
        if (code == QLatin1String(entry.code)) return &entry;
    return nullptr;
}

}  // namespace

QString gateReasonTitle(const QString& code) {
    const auto* entry = findGateReason(code);
    // The whole Italian sentence is what AppLang::t receives, so rewording a table entry also
    // changes the text it is asked to translate.
    return AppLang::t(entry ? QString::fromUtf8(entry->title) : QStringLiteral("Accesso negato"));
}

QString gateReasonHint(const QString& code) {
    const auto* entry = findGateReason(code);
    // The fallback is the same sentence as the hint of "gym_not_found".
    return AppLang::t(entry ? QString::fromUtf8(entry->hint) : QStringLiteral("Riprova o contatta lo staff."));
}

QString gateReasonStaffHint(const QString& code) {
    if (const auto* entry = findGateReason(code)) return AppLang::t(QString::fromUtf8(entry->staffHint));
    // Checked before the line below, which would otherwise show "Motivo:" with nothing after it.
    if (code.isEmpty()) return AppLang::t(QStringLiteral("Motivo non specificato."));
    // An unknown code is shown to staff as it came, while the title and the member's hint leave it
    // out. It is passed as the argument r, so the template text stays the same for every code.
    return AppLang::tArgs(QStringLiteral("Motivo: {r}"), QVariantMap{{QStringLiteral("r"), code}});
}
