/*
 * Shows a post text as a label whose mentions and hashtags are links. render chooses between plain
 * and rich text; for rich text, richTextOf joins the tokens of the post into HTML and gives each
 * link an address starting with "mention:" or "tag:". A click brings that address back through
 * activate to activatePostTextLink, which reads the prefix and opens a feed or a profile. Looking
 * up an unknown username is asynchronous, so the widget is held by a QPointer until the answer
 * arrives.
 */
#include "widgets/community/rich_post_text.h"

#include "config/app_colors.h"
#include "core/provider_container.h"
#include "models/community_rules.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/emoji_text.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/plain_text.h"

#include <QEvent>
#include <QPointer>

namespace {

// Escaped, "\n" as a line break; with a pixel size the colour emoji become pictures of the emoji cache.
QString richPostEscaped(const QString& text, int emojiPixels) {
    if (emojiPixels > 0) return emoji_text::toRichText(text, emojiPixels);
    QString out = text.toHtmlEscaped();
    // Line breaks are replaced after the escaping; the other way round, the "<br>" itself would be
    // escaped and shown as text.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

}  // namespace

RichPostText::RichPostText(core::ProviderContainer& container, const QString& text, const ui::TextStyle& style,
                           std::optional<Mentions> mentions, QWidget* parent)
    : QLabel(parent), m_container(container), m_text(text), m_style(style), m_mentions(std::move(mentions)) {
    setObjectName(QStringLiteral("richPostText"));
    setWordWrap(true);
    // The style goes on before render() at the end, because render takes the emoji size from the
    // label's font.
    m_style.apply(this);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString& link) { activate(link); });
    render();
}

void RichPostText::setPostText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    render();
}

// Links get the token's colour without its alpha, since HexRgb holds no transparency. The count of
// links is written only when the caller passes a place for it.
QString RichPostText::richTextOf(const QString& text, const QColor& tokenColor, int* links, int emojiPixels) {
    using Kind = community_rules::TextToken::Kind;
    QString html;
    int count = 0;
    const QString colour = tokenColor.name(QColor::HexRgb);
    for (const community_rules::TextToken& token : community_rules::tokenizePostText(text)) {
        if (token.kind == Kind::plain) {
            html += richPostEscaped(token.text, emojiPixels);
            continue;
        }
        ++count;
        const QString href = (token.kind == Kind::mention ? QStringLiteral("mention:") : QStringLiteral("tag:")) +
                             token.value;
        // The three values go into one arg() call, which fills the places in a single pass: a "%1"
        // typed in a post stays text. Escaping the address keeps a quote in it from ending the
        // attribute.
        html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
                    .arg(href.toHtmlEscaped(), colour, richPostEscaped(token.text, emojiPixels));
    }
    if (links) *links = count;
    return html;
}

// Holds at most four widths: after 300, 320, 340 and 360, asking for 380 drops 300. A hit does not
// move its entry, so the one measured first goes first.
int RichPostText::heightForWidth(int width) const {
    for (const QPair<int, int>& known : std::as_const(m_heights))
        if (known.first == width) return known.second;
    const int height = QLabel::heightForWidth(width);
    if (m_heights.size() >= 4) m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

void RichPostText::changeEvent(QEvent* event) {
    // Cleared before the base class reacts, so a height asked for during its handling is measured
    // with the new font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_heights.clear();
    QLabel::changeEvent(event);
}

// Every change of text passes through here, and the kept heights are dropped first because they
// belong to the old text.
void RichPostText::render() {
    m_heights.clear();
    const bool plain = m_text.isEmpty() || (!m_text.contains(QLatin1Char('@')) && !m_text.contains(QLatin1Char('#')));
    // Colour emoji are drawn from the emoji cache as inline pictures: the label then needs rich text.
    const bool emoji = emoji_text::hasColourEmoji(m_text);
    if (plain && !emoji) {
        // Without this reset, linkCount would go on reporting the links of the previous text.
        m_links = 0;
        setTextFormat(Qt::PlainText);
        setText(m_text);
        return;
    }
    ui::setRichText(this, richTextOf(m_text, AppColors::primary(), &m_links, emoji ? emoji_text::emojiPixelSize(font()) : 0));
}

void RichPostText::activate(const QString& link) { activatePostTextLink(this, m_container, m_mentions, link, m_onHashtag); }

namespace {

// Runs on after activatePostTextLink has returned, so the map and the username are taken by value.
// The container is a reference and must outlive the request.
QCoro::Task<void> richPostOpenMention(QPointer<QWidget> context, core::ProviderContainer& container,
                                      std::optional<RichPostText::Mentions> mentions, QString username) {
    Haptics::light();
    if (mentions) {
        // The map's keys are lower case, so "@Anna" is looked up as "anna". A name that is not in
        // the map falls through to the backend.
        const QString id = mentions->value(username.toLower());
        if (!id.isEmpty()) {
            QWidget* from = context;
            co_await community_open::openUserProfile(from, container, id);
            co_return;
        }
    }
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    std::optional<QJsonObject> user;
    // Both making the request and awaiting it are inside the try, so a failure at either point
    // ends in the same message.
    try {
        QCoro::Task<std::optional<QJsonObject>> asking = service->getUserByUsername(username);
        user = co_await std::move(asking);
    } catch (...) {
        if (context) showAppToast(context, QStringLiteral("Errore di rete"), ToastOptions::errorIf(true));
        co_return;
    }
    // The widget can be destroyed during the wait; then neither a message nor a profile is shown.
    if (!context) co_return;
    if (!user) {
        showAppToast(context, QLatin1Char('@') + username + QStringLiteral(" non trovato"), ToastOptions::errorIf(true));
        co_return;
    }
    // Going through QVariant accepts an id sent as a number or as a string: 42 and "42" both give
    // "42".
    const QString id = user->value(QLatin1StringView("id")).toVariant().toString();
    QWidget* from = context;
    co_await community_open::openUserProfile(from, container, id);
}

}  // namespace

void activatePostTextLink(QWidget* context, core::ProviderContainer& container,
                          const std::optional<RichPostText::Mentions>& mentions, const QString& link,
                          const std::function<void(const QString&)>& onHashtag) {
    if (!context) return;
    if (link.startsWith(QLatin1StringView("tag:"))) {
        // Cuts off the 4 characters of "tag:", so "tag:gambe" gives "gambe"; "mention:" below
        // takes 8. A link with neither prefix is ignored.
        const QString tag = link.mid(4);
        if (onHashtag) {
            onHashtag(tag);
            return;
        }
        Haptics::light();
        community_open::openHashtagFeed(context, container, tag);
        return;
    }
    if (link.startsWith(QLatin1StringView("mention:")))
        platform::runDetached(richPostOpenMention(QPointer<QWidget>(context), container, mentions, link.mid(8)));
}
