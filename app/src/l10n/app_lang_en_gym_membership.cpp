/*
 * Offers the English for joining a gym by code, for searching nearby gyms and for inviting a
 * friend to train, as constant pairs behind one accessor. Different Italian verbs may share an
 * English one: "Unisciti" and "Iscriviti" both become "Join". Each keeps its own row, because the
 * Italian text is what tells them apart.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// Joining a gym by code, the gym discovery page and the co-op invitation.
// "CO-OP Workout" and the decline's " ha rifiutato l'invito" stay as they are.
constexpr EnglishRow kEnglishRowsGymMembership[] = {
    {"Unisciti a una Palestra", "Join a gym"},
    {"Inserisci il codice fornito dalla tua palestra", "Enter the code your gym gave you"},
    {"CODICE", "CODE"},
    {"Unisciti", "Join"},
    {"Iscritto alla palestra!", "You joined the gym!"},
    {"Palestre vicino a te", "Gyms near you"},
    {"Attiva la posizione per trovare le palestre più vicine", "Turn on location to find the nearest gyms"},
    {"Cerca per nome o città...", "Search by name or city..."},
    {"Attiva posizione", "Turn on location"},
    {"Hai un codice? Inseriscilo qui", "Have a code? Enter it here"},
    {"Nessuna palestra trovata", "No gyms found"},
    {"Prova a cercare per nome o inserisci un codice palestra", "Try searching by name or enter a gym code"},
    {"Iscriviti", "Join"},
    {"membro", "member"},
    {"membri", "members"},
    {"Scegli un amico con cui allenarti", "Pick a friend to train with"},
    {"Vi allenate in 2, segna 1 e viene salvato per entrambi!", "You train as two, one logs and it is saved for both!"},
    {"Nessun amico trovato", "No friends found"},
    {"Aggiungi amici per allenarvi insieme!", "Add friends to train together!"},
    {"Invita", "Invite"},
    {"Invito inviato a {n}", "Invitation sent to {n}"},
    {"In attesa di risposta...", "Waiting for an answer..."},
    {"Amico", "Friend"},
    {"Amico non disponibile", "Friend not available"},
    {"Invito non inviato: connessione assente, riprova", "Invitation not sent: no connection, try again"},
};

}  // namespace

// The span hands over "membro" and "membri" as bare words, so the caller has to write the number
// and pick the form: 1 takes "member", 2 takes "members". In "Invito inviato a {n}" the mark
// stands for the friend, not a count. The digits in "Vi allenate in 2, segna 1" are fixed and
// become words in English.
std::span<const EnglishRow> englishRowsGymMembership() { return kEnglishRowsGymMembership; }

}  // namespace l10n
