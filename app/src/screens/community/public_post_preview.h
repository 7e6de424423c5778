#pragma once
// The read-only page of a post opened by link while nobody is signed in:
// a top bar "Post", then in one column of at most 600 px the author (the
// avatar or the name's first letter, the name, "Movara Fit" when the post
// names none), the whole text (nothing in it tappable), the pictures (up to 520 px
// high), the video's still (420 px, not tappable), the attached plan, the
// like and comment counts with the share control (the post's public link;
// "Link non disponibile" without one; nothing recorded), and the sign-in
// card "Accedi per interagire" with the sign-up buttons.

#include <QJsonObject>
#include <QWidget>
#include <functional>

namespace core {
class ProviderContainer;
}

class PublicPostPreview : public QWidget {
    Q_OBJECT
public:
    PublicPostPreview(core::ProviderContainer& container, const QJsonObject& post, QWidget* parent = nullptr);

    // The name shown: "author_username", else "Movara Fit".
    static QString authorNameOf(const QJsonObject& post);
    const QJsonObject& post() const { return m_post; }

private:
    QJsonObject m_post;
};

// The back arrow of the pages a post link opens ("postLinkBack"): back on the
// page's navigator, else to the location `elsewhere` gives at the tap.
QWidget* postLinkBackButton(QWidget* page, std::function<QString()> elsewhere);
