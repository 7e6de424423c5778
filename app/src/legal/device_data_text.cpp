/*
 * Supplies one fixed Italian text, built on the first call and shared by later ones, on what the
 * program stores on this computer.
 */
#include "legal/device_data_text.h"

namespace legal_text {

QString deviceDataNotice() {
    // Three paragraphs are parted by blank lines, and the bulleted lines inside the second by
    // single newlines. The text makes statements about the program's own behaviour, such as which
    // copies are erased at sign-out, so a change in local storage or logging has to be matched
    // here.
    static const QString notice = QString::fromUtf8(
        "Movara è un programma che gira sul tuo computer: non usa cookie, non carica strumenti di tracciamento e "
        "non mostra pubblicità.\n\n"
        "Sul computer tiene soltanto quello che serve per lavorare in fretta e anche senza rete, nelle cartelle del "
        "tuo utente, leggibili solo da te:\n"
        "• l'accesso al tuo account, custodito nel portachiavi del sistema;\n"
        "• una copia di quello che hai già aperto (elenchi, schede, messaggi, post, notifiche e immagini), così le "
        "pagine si mostrano subito;\n"
        "• le azioni fatte senza connessione (un messaggio, un allenamento completato), che partono appena la rete "
        "torna;\n"
        "• le tue preferenze: tema, colore, lingua, formato delle date, scala dell'interfaccia;\n"
        "• il registro del programma e, dopo un arresto imprevisto, un breve rapporto accanto a esso.\n\n"
        "Quando esci dall'account, le copie dei suoi dati vengono cancellate da questo computer. Il registro e i "
        "rapporti restano sul computer: il programma non li invia a nessuno.");
    return notice;
}

}  // namespace legal_text
