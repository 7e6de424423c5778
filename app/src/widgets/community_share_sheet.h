#pragma once
// The sheet that shares a plan: "Un amico" (not there yet: a toast), "Community"
// (a post form with the caption and the scope), "Link" and, below them, the
// export entry "PDF, immagine o testo". The post form's scope chips are
// "Palestra" ("local"), "Globale" ("global") and "Entrambi" (sent as
// "global"); the first and the last need a gym. "Pubblica" runs the share
// action with the trimmed caption and the scope: on success the sheet
// closes, on failure it shows "Errore: {e}" and stays open.
//
//   const bool published = co_await showShareToCommunitySheet(this, options);

#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

struct CommunityShareOptions {
    QString caption;  // the post form starts with it
    bool hasGym = false;
    QString title;
    // Publishes; throws on failure (the sheet shows the error).
    std::function<QCoro::Task<void>(QString caption, QString scope)> onShare;
    // Each closes the sheet first and then runs; none: the entry is left out.
    std::function<void()> onShareLink;
    std::function<void()> onExport;
};

// True only when a post was published.
QCoro::Task<bool> showShareToCommunitySheet(QWidget* context, CommunityShareOptions options);
