#pragma once
// The text of "Dati su questo computer": what the desktop program keeps on
// the person's computer and what it never does there (no cookies, nothing
// sent on its own). It takes the place a web application gives its cookie
// policy. Shown as written, in Italian, like the other legal texts.

#include <QString>

namespace legal_text {

// The whole text, paragraphs separated by blank lines.
QString deviceDataNotice();

}  // namespace legal_text
