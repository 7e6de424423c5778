#pragma once
// The text of a post or comment with its @mentions and #hashtags in the
// accent colour and tappable: a mention opens the user's profile (from the
// post's mentions map when it names the user, else after asking the backend
// who the username is: "@name non trovato" when nobody, "Errore di rete"
// when the question fails); a hashtag opens the feed of that hashtag, or
// runs the view's own hashtag action when it was given one. A text without
// "@", "#" and colour emoji is plain text; colour emoji are pictures of the
// shared emoji cache (utils/emoji_image_cache), not the font's bitmaps.

#include <QHash>
#include <QLabel>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/layout.h"

namespace core {
class ProviderContainer;
}

class RichPostText : public QLabel {
    Q_OBJECT
public:
    using Mentions = QHash<QString, QString>;  // lower-case username -> user id

    RichPostText(core::ProviderContainer& container, const QString& text, const ui::TextStyle& style,
                 std::optional<Mentions> mentions = std::nullopt, QWidget* parent = nullptr);

    void setPostText(const QString& text);
    void setMentions(std::optional<Mentions> mentions) { m_mentions = std::move(mentions); }
    // Given only by the hashtag feed's tiles: called instead of opening a feed.
    void setHashtagAction(std::function<void(const QString&)> action) { m_onHashtag = std::move(action); }
    // The tokens shown as links now (mentions and hashtags).
    int linkCount() const { return m_links; }
    // What a tap on a link does (the link as the label holds it: "mention:…" or "tag:…").
    void activate(const QString& link);

    // The label's rich text of a post text in a token colour (escaped; plain runs as they are). With
    // emojiPixels the colour emoji are inline pictures of the emoji cache at that pixel size.
    static QString richTextOf(const QString& text, const QColor& tokenColor, int* links = nullptr, int emojiPixels = 0);

    // The label's height for a width, kept for the last few widths until the
    // text or the font changes (a layout asks the same width again and again,
    // and each answer lays the whole text out).
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    core::ProviderContainer& m_container;
    mutable QList<QPair<int, int>> m_heights;  // (width, height), newest last
    QString m_text;
    ui::TextStyle m_style;
    std::optional<Mentions> m_mentions;
    std::function<void(const QString&)> m_onHashtag;
    int m_links = 0;
};

// What a tap on a link of a post text does ("mention:…" or "tag:…"): a
// hashtag runs onHashtag when given, else opens its feed; a mention opens the
// profile of the user the mentions map names, else of the user the backend
// finds by that username. Messages show over the context.
void activatePostTextLink(QWidget* context, core::ProviderContainer& container,
                          const std::optional<RichPostText::Mentions>& mentions, const QString& link,
                          const std::function<void(const QString&)>& onHashtag = {});
