/*
 * Carries the English wording for the calendar of a professional: marking busy times, editing or
 * moving them, and linking the agenda to an outside calendar. A repeating commitment needs a
 * scope, so there are three choices, this one, from here on or the whole series, and a longer text
 * that announces the same three before saving; if one changes, the other should follow. "Non
 * disponibile" is likewise quoted in two explanations and has to read the same in both. The
 * constant table is private to its source file and is read through the function at the end.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of a professional's own agenda: the busy blocks page, the block
// editor and its scope question, and the calendar feed sheet.
constexpr EnglishRow kEnglishRowsProAgenda[] = {
    {"Impegni", "Commitments"},
    {"Google Calendar", "Google Calendar"},
    {"Altri calendari e link", "Other calendars and link"},
    {"+ Impegno", "+ Commitment"},
    {"Impegno", "Commitment"},
    {"Impossibile caricare gli impegni", "Couldn't load your commitments"},
    {"Qui segni i tuoi impegni: lo staff li vede come orari occupati e non ti prenota clienti sopra. Quelli privati appaiono solo come \"Non disponibile\".",
     "Mark your commitments here: the staff see them as busy times and book no clients over them. Private ones show only as \"Not available\"."},
    {"Privati", "Private"},
    {"Allenamenti 1-on-1", "1-on-1 sessions"},
    {"Nessun impegno in questo giorno.", "Nothing on this day."},
    {"+ Impegno in questo giorno", "+ Commitment on this day"},
    {"Apri in Google Calendar", "Open in Google Calendar"},
    {"Impegno eliminato", "Commitment deleted"},
    {"Impegno salvato", "Commitment saved"},
    {"Impegno aggiornato", "Commitment updated"},
    {"Impegno spostato", "Commitment moved"},
    {"Puoi spostare solo i tuoi impegni.", "You can only move your own commitments."},
    {"Impossibile aprire Google Calendar", "Couldn't open Google Calendar"},
    {"Solo questo impegno", "Only this one"},
    {"Da qui in poi", "From here on"},
    {"Tutta la serie", "The whole series"},
    {"Applica la modifica a", "Apply the change to"},
    {"Nuovo impegno", "New commitment"},
    {"Modifica impegno", "Edit commitment"},
    {"Es. Dentista, università, altro lavoro", "E.g. dentist, university, another job"},
    {"Descrizione (facoltativa)", "Description (optional)"},
    {"Dettagli che vuoi ricordare", "Details you want to remember"},
    {"Impegno privato", "Private commitment"},
    {"Titolare e staff vedono solo \"Non disponibile\".", "The owner and staff see only \"Not available\"."},
    {"Titolare e staff vedono titolo e descrizione.", "The owner and staff see the title and description."},
    {"Durata {m} min", "{m} min long"},
    {"La fine deve essere dopo l'inizio", "The end must come after the start"},
    {"Ripeti ogni settimana", "Repeat every week"},
    {"Ogni {d} dalle {s} alle {e}", "Every {d} from {s} to {e}"},
    {"Per quanto tempo", "For how long"},
    {"Fino al", "Until"},
    {"Impegno che si ripete: al salvataggio scegli se cambiare solo questo, da qui in poi o tutta la serie.",
     "A repeating commitment: when saving, choose whether to change only this one, the following ones or the whole series."},
    {"L'impegno deve durare almeno 15 minuti", "A commitment must last at least 15 minutes"},
    {"Scegli fino a quando ripetere l'impegno", "Choose until when to repeat it"},
    {"Eliminare l'impegno?", "Delete the commitment?"},
    {"Tornerai disponibile in questo orario.", "You'll be available at this time again."},
    {"Collega il tuo calendario", "Connect your calendar"},
    {"Allenamenti, consulenze, lezioni dei corsi e impegni finiscono nel tuo calendario e si aggiornano da soli, ogni qualche ora.",
     "Sessions, consultations, course lessons and commitments go into your calendar and update themselves every few hours."},
    {"Impossibile creare il link", "Couldn't create the link"},
    {"Aggiungi a Google Calendar", "Add to Google Calendar"},
    {"Apple Calendar o Outlook", "Apple Calendar or Outlook"},
    {"Nessuna app calendario trovata per aprire il link", "No calendar app found to open the link"},
    {"Oppure copia il link", "Or copy the link"},
    {"Per aggiungerlo a mano: in Google Calendar apri \"Altri calendari\" → \"+\" → \"Da URL\" e incolla il link.",
     "To add it by hand: in Google Calendar open \"Other calendars\" → \"+\" → \"From URL\" and paste the link."},
    {"Rigenera link", "Renew link"},
    {"Rigenerare il link?", "Renew the link?"},
    {"Il vecchio link smette di funzionare: dovrai aggiungere di nuovo il calendario con quello nuovo.",
     "The old link stops working: you'll have to add the calendar again with the new one."},
    {"Rigenera", "Renew"},
};

}  // namespace

// Hands out the array as a read-only span that needs no cleanup and stays valid until the program
// ends. Markers are named, so the English may move them: with m = 45, "Durata {m} min" becomes "45
// min long". In "Ogni {d} dalle {s} alle {e}", d is the day and s and e are the start and end
// times, for example "Every Monday from 09:00 to 10:30". The 15-minute minimum is written into
// both columns as a plain number, so a change of that limit means editing the two texts along with
// the check. Inner quotes are escaped to keep each literal whole.
std::span<const EnglishRow> englishRowsProAgenda() { return kEnglishRowsProAgenda; }

}  // namespace l10n
