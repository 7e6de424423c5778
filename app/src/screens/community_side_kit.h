#pragma once
// Small pieces the community's side screens (reels, saved posts, hashtag
// feeds, post statistics) share: a label that never reads its text as
// markup (names, captions and comments come from other people) and the
// flat accent text button of their empty and error states.

#include <QString>
#include <functional>

class QLabel;
class QObject;
class QPushButton;
namespace ui {
struct TextStyle;
}

namespace community_side {

// A label in a style whose text is shown as written (Qt::PlainText).
QLabel* plainText(const QString& text, const ui::TextStyle& style);
// A flat button of accent text ("Riprova", "Rimuovi filtri"); onTap runs while context lives.
QPushButton* textButton(const QString& label, const QString& objectName, std::function<void()> onTap, QObject* context);

}  // namespace community_side
