#pragma once
// The sheet that shares one of the user's items (a workout, a split, the
// diet) with others. Two steps in one view:
//  - where to: "Un amico" (not there yet: a toast), "Community" (the post
//    form), "Link" (when onShareLink is given) and, below the cards, the
//    export row "PDF, immagine o testo" (when onExport is given); "Annulla";
//  - the post form: a back arrow and the title, the caption ("Aggiungi una
//    descrizione…"), the audience chips "Palestra" ("local"), "Globale"
//    ("global") and "Entrambi" (sent as "global"; the first and the last
//    only for a member of a gym: for anyone else they are faded and a tap
//    says "Iscriviti a una palestra per pubblicare qui"), "Pubblica" and
//    "Annulla".
// "Pubblica" runs the share action once with the trimmed caption and the
// audience ("Pubblicazione…" meanwhile): on success the sheet closes, on
// failure it says "Errore: {e}" and stays on the form with the caption kept.
//
//   const bool published = co_await showShareToCommunitySheet(this, options);

#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

struct CommunityShareOptions {
    QString caption;  // the post form starts with it
    bool hasGym = false;
    QString title;    // the post form's heading
    // Publishes; throws on failure (the sheet shows the error).
    std::function<QCoro::Task<void>(QString caption, QString scope)> onShare;
    // Each closes the sheet first and then runs; none: the entry is left out.
    std::function<void()> onShareLink;
    std::function<void()> onExport;
};

// The audience a chip value is published to: "both" goes out as "global".
QString shareScopeSent(const QString& chipValue);

// True only when a post was published; false when cancelled, dismissed or
// handed over to the link or export action.
QCoro::Task<bool> showShareToCommunitySheet(QWidget* context, CommunityShareOptions options);
