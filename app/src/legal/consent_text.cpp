/*
 * Holds the consent wording as two tables of fixed text: one long notice and one short reason for
 * each data scope. Both are function-local statics, built on the first call and kept until the
 * program ends, so later calls do no conversion. The two functions share no state and can be
 * called in any order. The scope keys tie the reasons to the rest of the program, while the notice
 * describes the scopes only in prose, so a change of scopes touches both texts.
 */
#include "legal/consent_text.h"

namespace consent_text {

// Returns a QString by value, which only shares the static's buffer: a caller that edits its copy
// detaches it and leaves the stored notice as it was.
QString privacyNotice() {
    // The compiler joins the adjacent literals with nothing between them, so each piece carries
    // its own trailing space or newline; without it two words would run together. A heading ends
    // in one newline and a section in two. The text has accents, an arrow and apostrophes in
    // UTF-8, hence fromUtf8. Its closing sentence spells out the version, v2, which is also
    // kNoticeVersion in the header; nothing links the two, so they have to be changed together.
    static const QString notice = QString::fromUtf8(
        "Stai per consentire a un professionista (trainer o nutrizionista) di accedere a dati che riguardano la tua "
        "salute e il tuo allenamento. Prima di confermare, leggi attentamente questa informativa.\n\n"
        "CHI TRATTA I TUOI DATI\n"
        "Movara Fit fornisce il servizio tecnico dell'app. Il professionista che scegli usa i dati per costruire e "
        "seguire il tuo programma ed è contitolare del trattamento per queste finalità professionali. La tua "
        "palestra, se ne hai una, può vedere i dati di iscrizione e i registri degli accessi, mai i dati sensibili "
        "(peso, composizione corporea, foto, dieta, certificato).\n\n"
        "QUALI DATI\n"
        "Solo gli ambiti che attivi in questa schermata. Puoi disattivarli uno per uno in qualsiasi momento da "
        "Impostazioni → Gestione Consensi.\n\n"
        "PERCHÉ\n"
        "Il professionista usa i dati solo per pianificare e adattare allenamento, dieta o entrambi, per seguire i "
        "tuoi progressi e la sicurezza dell'attività e per parlare con te nell'app. Nessuna profilazione "
        "pubblicitaria, nessuna cessione a terzi.\n\n"
        "PER QUANTO TEMPO\n"
        "L'accesso dura finché non revochi il consenso o finché l'abbonamento al professionista non viene "
        "disdetto in modo definitivo, e si interrompe subito alla revoca.\n"
        "Conservazione: liberatoria firmata 10 anni dalla firma; certificato medico sportivo 10 anni dalla sua "
        "scadenza; ricevute e dati di pagamento 10 anni; registri degli accessi in palestra (tornelli) 12 mesi; "
        "allenamento, dieta, peso, composizione corporea, foto del fisico e dati sulla salute finché "
        "l'abbonamento al professionista è attivo, poi cancellati entro 30 giorni dalla fine o dalla revoca (le "
        "copie tecniche di sicurezza alla rotazione successiva, entro 90 giorni); registri dei consensi e degli "
        "accessi dei professionisti ai dati sensibili 10 anni dall'ultimo evento; cronologia dei messaggi finché "
        "l'account è attivo, cancellata con l'account.\n"
        "Su tua richiesta esplicita i dati senza un obbligo legale di conservazione possono essere cancellati "
        "prima; liberatoria, certificato e ricevute restano fino alla fine del loro termine.\n\n"
        "I TUOI DIRITTI (GDPR Art. 15-22)\n"
        "Accesso, rettifica, cancellazione, portabilità, opposizione, revoca del consenso in qualsiasi momento con "
        "la stessa facilità con cui lo hai dato, e reclamo al Garante per la protezione dei dati personali.\n\n"
        "DOVE SONO CONSERVATI\n"
        "Su server situati nell'Unione Europea (Supabase e Render, Francoforte). I pagamenti tramite Stripe e le "
        "notifiche tramite Firebase possono trasferire dati fuori dall'UE sulla base delle clausole contrattuali "
        "standard. L'elenco completo dei sub-responsabili è in corso di pubblicazione.\n\n"
        "CONTATTI\n"
        "Per esercitare i tuoi diritti scrivi all'indirizzo privacy indicato nelle impostazioni dell'app. Il "
        "responsabile della protezione dei dati sarà indicato in questa sezione.\n\n"
        "BASE GIURIDICA\n"
        "Consenso esplicito ai sensi dell'art. 9(2)(a) GDPR (dati relativi alla salute).\n\n"
        "Confermando, dichiari di aver letto questa informativa nella versione v2 del 15/05/2026.");
    return notice;
}

// The reference stays valid for the rest of the run and is const, so callers can look up but not
// add. A lookup with value() on a key not listed here gives a ConsentScopeInfo with an empty
// reason, not an error; for example "health_data" finds its sentence, while "Health_Data" finds
// nothing, since keys match exactly.
const QHash<QString, ConsentScopeInfo>& scopeInfo() {
    // QHash keeps no insertion order, so a page that lists the scopes in a fixed order has to
    // bring that order itself. Sentences with accents or dashes go through fromUtf8, the plain
    // ASCII ones through QStringLiteral.
    static const QHash<QString, ConsentScopeInfo> info{
        {QStringLiteral("weight"), {QStringLiteral("Permette al trainer di calibrare carichi e progressione del programma.")}},
        {QStringLiteral("body_composition"),
         {QString::fromUtf8("Massa grassa, massa magra e idratazione — usate dal nutrizionista per la pianificazione dietetica.")}},
        {QStringLiteral("diet"),
         {QString::fromUtf8("Pasti, preferenze, intolleranze — il nutrizionista costruisce il piano su questi dati.")}},
        {QStringLiteral("health_data"),
         {QStringLiteral("Condizioni, patologie e farmaci che possono influenzare allenamento o dieta.")}},
        {QStringLiteral("medical_cert"), {QString::fromUtf8("Certificato di idoneità sportiva — sicurezza in allenamento.")}},
        {QStringLiteral("physique_photos"),
         {QString::fromUtf8("Foto di progresso — il trainer le usa per valutare i risultati visivi.")}},
        {QStringLiteral("training_data"),
         {QString::fromUtf8("Schede, serie, ripetizioni, carichi e note — necessari per costruire e aggiornare il programma.")}},
    };
    return info;
}

}  // namespace consent_text
