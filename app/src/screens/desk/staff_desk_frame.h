#pragma once
// The frame the desk's pages share: the page filled with the look's
// background around a stack of its layouts, and the muted strip that names
// the page above a hairline on wide windows ("Staff · …").

class QStackedLayout;
class QString;
class QWidget;

namespace desk_frame {

// Fills the page with the background colour and gives it a stack without
// margins. When its layouts take each other's place (at the breakpoint) while
// the focus was on the one that leaves, the one that comes in gives it to its
// first control.
QStackedLayout* pageStack(QWidget* page);
// The strip with the page's name and the hairline under it, in one widget.
QWidget* titleStrip(const QString& text);

}  // namespace desk_frame
