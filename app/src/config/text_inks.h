#pragma once
// Text legibility in both looks: every text keeps a contrast of
// kTextContrast with what it is drawn on. The legible shade of a status or
// accent colour used as text, on the page and cards or on a badge tinted
// with it. Computed on the current look (ClientColors); UI thread only.

#include <QColor>
#include <QList>

namespace text_inks {

inline constexpr double kTextContrast = 4.5;

// A status or accent colour used as text straight on the page, a card or
// the sidebar: the colour itself where it reads, else its shade that does
// (darker in the light look, lighter in the dark one).
QColor readableInk(const QColor& color);
// The same colour as the text of a badge tinted with it at `tint` (the
// pastel pills: "In attesa", "Approvata", "Priv.").
QColor badgeInk(const QColor& color, double tint = 0.15);
// What a translucent colour looks like laid on the page, the cards and the
// sidebar: the backgrounds a text is checked against.
QList<QColor> underlays(const QColor& tint);

// How many inks readableInk and badgeInk worked out so far; an ink asked for
// again on the same backgrounds is the one kept (tests count the searches).
int inkSearches();

}  // namespace text_inks
