/*
 * Supplies the English for account matters: one-time sign-in links, consents, the trainer invite,
 * e-mail verification, feedback and the sharing of a trainer's own exercises, plus short button
 * words such as "Annulla". The rows form one constant array that is reached through a single
 * function. A key carries no area name, so once the tables are joined a general word like "Chiudi"
 * or "Elimina" has one English text for whichever screen passes it. Wording that must differ
 * between two screens therefore needs two different Italian keys.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts, written exactly as the code passes them.
constexpr EnglishRow kEnglishRowsAccount[] = {
    // Shared actions.
    {"Annulla", "Cancel"},
    {"Chiudi", "Close"},
    {"Indietro", "Back"},

    // A close that would discard a filled form (widgets/form_guard).
    {"Chiudere senza salvare?", "Close without saving?"},
    {"Quello che hai inserito andrà perso.", "What you entered will be lost."},
    {"Continua", "Continue"},

    // The legal documents (widgets/account/legal_pages).
    {"Il browser non si è aperto. Copia il link e aprilo nel browser:", "The browser did not open. Copy the link and open it in the browser:"},
    {"Copia link", "Copy link"},
    {"Link copiato", "Link copied"},
    {"Dati su questo computer", "Data on this computer"},

    // A one-time sign-in link opened while another account is signed in.
    {"Cambiare account?", "Switch account?"},
    {"Cambia account", "Switch account"},
    {"Hai aperto un link di accesso mentre sei connesso come {name}. Se continui esci da questo account ed entri con quello del link.",
     "You opened a sign-in link while signed in as {name}. If you go on, you leave this account and enter the link's one."},
    // A one-time sign-in link opened while nobody is signed in.
    {"Accedere come {utente}?", "Sign in as {utente}?"},
    {"Hai aperto un link di accesso. Entra solo se l'hai chiesto tu e l'account è il tuo.",
     "You opened a sign-in link. Go on only if you asked for it and the account is yours."},

    // Consent scopes and the consent sheet.
    {"Peso corporeo", "Body weight"},
    {"Peso, massa grassa, massa magra, storico peso", "Weight, fat mass, lean mass, weight history"},
    {"Composizione corporea", "Body composition"},
    {"Altezza, genere, composizione corporea", "Height, gender, body composition"},
    {"Dieta e alimentazione", "Diet and nutrition"},
    {"Piano alimentare, log pasti, macro, idratazione", "Meal plan, meal log, macros, hydration"},
    {"Dati sulla salute", "Health data"},
    {"Allergie, condizioni mediche, integratori, sonno", "Allergies, medical conditions, supplements, sleep"},
    {"Certificato medico", "Medical certificate"},
    {"File del certificato medico sportivo", "Sports medical certificate file"},
    {"Foto di progresso fisico", "Physique progress photos"},
    {"Dati allenamento", "Training data"},
    {"Log esercizi, progressi forza, storico workout", "Exercise log, strength progress, workout history"},
    {"Nutrizionista", "Nutritionist"},
    {"Trainer / Nutrizionista", "Trainer / Nutritionist"},
    {"Cosa vuoi condividere?", "What do you want to share?"},
    {"Informativa privacy (versione {v})", "Privacy notice (version {v})"},
    {"Accetta tutti", "Accept all"},
    {"Deseleziona tutti", "Deselect all"},
    {"Seleziona almeno un dato", "Select at least one item"},
    {"Confermo ({n})", "Confirm ({n})"},

    // Trainer invite page.
    {"Invito del trainer", "Trainer invite"},
    {"Questo link invito non è più attivo. Chiedi al tuo trainer di mandartene uno nuovo.",
     "This invite link is no longer active. Ask your trainer to send you a new one."},
    {"Non riesco a leggere il link in questo momento. Riprova tra poco.",
     "I can't read the link right now. Try again shortly."},
    {"Non è stato possibile completare l'invito.", "The invite could not be completed."},
    {"Torna all'app", "Back to the app"},
    {"Vai al login", "Go to sign in"},
    {"Trainer · {gym}", "Trainer · {gym}"},
    {"Sei tra gli utenti di {name}", "You are now one of {name}'s clients"},
    {"Potrà assegnarti allenamenti e seguirti. I dati sensibili (peso, misure, certificati) li vede solo se glieli condividi tu.",
     "They can assign you workouts and follow you. Sensitive data (weight, measurements, certificates) is visible only if you share it."},
    {"Scegli cosa condividere", "Choose what to share"},
    {"Scelta non salvata: il file delle impostazioni non accetta modifiche", "The choice was not saved: the settings file accepts no changes"},
    {"Vai all'app", "Go to the app"},
    {"{name} ti invita a diventare suo utente su Movara Fit: potrà assegnarti allenamenti e seguire i tuoi progressi. Non serve essere iscritti a una palestra.",
     "{name} invites you to become their client on Movara Fit: they can assign you workouts and follow your progress. No gym membership needed."},
    {"Crea un account", "Create an account"},
    {"Ho già un account", "I already have an account"},
    {"Accetta", "Accept"},
    {"Un attimo…", "One moment…"},
    {"Non ora", "Not now"},
    {"Questo invito è per gli account cliente.", "This invite is for client accounts."},
    {"Consensi salvati", "Consents saved"},
    {"Consensi non salvati: puoi rifarlo dalle impostazioni.", "Consents not saved: you can do it again from the settings."},

    // E-mail verification sheet.
    {"Verifica la tua email", "Verify your email"},
    {"Conferma il tuo indirizzo email per accedere a community e messaggi.",
     "Confirm your email address to use the community and messages."},
    {"Ho già verificato", "I have verified it"},
    {"Reinvia email", "Resend email"},
    {"Invio...", "Sending..."},
    {"Email ancora non verificata. Clicca il link nella mail e riprova.",
     "Email not verified yet. Click the link in the email and try again."},
    {"Email di verifica inviata. Controlla la tua casella.", "Verification email sent. Check your inbox."},
    {"La tua email è già verificata!", "Your email is already verified!"},
    {"Invio e-mail non attivo su questo server: nessuna mail è partita.",
     "Email sending is not active on this server: no email was sent."},
    {"Impossibile inviare l'email. Riprova tra poco.", "Unable to send the email. Try again shortly."},

    // Account deletion.
    {"Elimina", "Delete"},

    // Feedback sheet.
    {"Invia", "Send"},
    {"Grazie! Il tuo feedback è stato inviato.", "Thank you! Your feedback has been sent."},

    // Consent management sheet.
    {"Gestione Consensi", "Consent management"},
    {"Errore: {e}", "Error: {e}"},
    {"Nessun consenso attivo", "No active consents"},
    {"I consensi verranno creati quando selezioni un trainer o nutrizionista",
     "Consents are created when you choose a trainer or nutritionist"},
    {"Da confermare", "To confirm"},
    {"Attivi", "Active"},
    {"Revocati", "Revoked"},
    {"Sconosciuto", "Unknown"},
    {"Finché non confermi quali dati condividere, il professionista non può accedere a peso, allenamento, foto, dieta o certificato medico.",
     "Until you confirm which data to share, the professional cannot access weight, training, photos, diet or medical certificate."},
    {"Completa il consenso", "Complete the consent"},
    {"Revoca", "Revoke"},
    {"Motivo: {r}", "Reason: {r}"},
    {"Errore. Riprova.", "Error. Try again."},
    {"Revoca consenso", "Revoke consent"},
    {"Consenso revocato", "Consent revoked"},
    {"Professionista", "Professional"},
    {"Consenso registrato.", "Consent recorded."},

    // Sharing a trainer's own exercises with a client.
    {"Contiene esercizi personalizzati", "Contains custom exercises"},
    {"{n} è un tuo esercizio.", "{n} is one of your exercises."},
    {"{n} sono tuoi.", "{n} are yours."},
    {"{n} e un altro sono tuoi.", "{n} and one more are yours."},
    {"{n} e altri {k} sono tuoi.", "{n} and {k} more are yours."},
    {"Vuoi che {c} possa salvarli nella sua lista esercizi?", "Do you want {c} to be able to save them in their exercise list?"},
    {"Il video resta tuo: segue le tue modifiche e sparisce se cancelli l'esercizio. Chi l'ha salvato non può pubblicarlo né inviarlo ad altri.",
     "The video stays yours: it follows your edits and disappears if you delete the exercise. Whoever saved it cannot publish it or send it to others."},
    {"Non chiedere più", "Don't ask again"},
    {"Senza condividere", "Without sharing"},
    {"Condividi", "Share"},
};

}  // namespace

// Placeholder names belong to the key's contract and are not translated: "Accedere come {utente}?"
// keeps {utente} in English, and renaming it there would leave the value with no marker to
// replace. Their place in the sentence is free, and their meaning depends on the row: {n} is a
// count in "Confermo ({n})" but an exercise in "{n} è un tuo esercizio." With n as Squat and k as
// 3, "{n} e altri {k} sono tuoi." becomes "Squat and 3 more are yours." Punctuation counts too:
// "Un attimo…" uses the single ellipsis character, while the booking rows have a separate key with
// three dots.
std::span<const EnglishRow> englishRowsAccount() { return kEnglishRowsAccount; }

}  // namespace l10n
