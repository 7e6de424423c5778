/*
 * Draws a header of three tabs over a stack of pages and builds each page only when its tab is
 * first selected. The constructor fills the stack with three empty placeholders and calls
 * selectTab(0). Later changes also go through selectTab, which marks the header, swaps the
 * placeholder for the real page if needed and then raises that page. Pages stay in the stack once
 * made, so going back to a tab finds the same widget. Header index, page index and tab number are
 * the same number throughout.
 */
#include "widgets/media/emoji_gif_panel.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "widgets/media/emoji_keyboard.h"
#include "widgets/media/gif_grid.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

namespace {

// One of the three header tabs: strong with an accent underline when selected.
class PanelTab : public QWidget {
public:
    PanelTab(const QString& label, std::function<void()> onTap) : m_label(label), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("emojiPanelTab"));
        setProperty("label", label);
        setFixedHeight(px(42));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    void setSelected(bool on) {
        m_selected = on;
        setProperty("selected", on);
        update();
    }
    void tap() {
        if (m_onTap) m_onTap();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(px(14));
        f.setWeight(m_selected ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(m_selected ? ClientColors::textPrimary() : ClientColors::textTertiary());
        p.drawText(rect(), Qt::AlignCenter, m_label);
        if (m_selected) {
            // The underline is 56 logical pixels wide but at most 60 percent of the tab, so it
            // fits a narrow one: a tab 80 pixels wide gets 48, starting at x 16.
            const double w = std::min(pxF(56), width() * 0.6);
            p.fillRect(QRectF((width() - w) / 2, height() - pxF(2.5), w, pxF(2.5)), AppColors::primary());
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that took the press, so the rect check drops a press
        // that was dragged off the tab.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
    }

private:
    QString m_label;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

}  // namespace

EmojiGifPanel::EmojiGifPanel(core::ProviderContainer& container, QWidget* target, std::function<void(const QString&)> onGif,
                             std::function<void(const QString&)> onSticker, int height, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_target(target),
      m_onGif(std::move(onGif)),
      m_onSticker(std::move(onSticker)) {
    setObjectName(QStringLiteral("emojiGifPanel"));
    setFixedHeight(px(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    // The top margin keeps the children off the strip where paintEvent draws the border line.
    column->setContentsMargins(0, std::max(1, px(1)), 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    const QStringList labels{QStringLiteral("Emoji"), QStringLiteral("GIF"), QStringLiteral("Sticker")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new PanelTab(labels.at(i), [this, i] { selectTab(i); });
        m_headers.append(tab);
        header->addWidget(tab, 1);
    }
    column->addLayout(header);
    auto* divider = new QWidget();
    divider->setFixedHeight(std::max(1, px(1)));
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, AppBorder::color());
    divider->setPalette(dp);
    column->addWidget(divider);
    m_pages = new QStackedWidget();
    for (int i = 0; i < 3; ++i) m_pages->addWidget(new QWidget());
    column->addWidget(m_pages, 1);
    // m_tab is still -1 here, so this call passes the early return in selectTab and builds the
    // emoji page.
    selectTab(0);
}

void EmojiGifPanel::selectTab(int tab) {
    tab = std::clamp(tab, 0, 2);
    if (tab == m_tab) return;
    m_tab = tab;
    for (int i = 0; i < m_headers.size(); ++i) static_cast<PanelTab*>(m_headers.at(i))->setSelected(i == tab);
    QWidget* page = nullptr;
    if (tab == 0 && !m_emoji) {
        // Stays null if the provider throws; EmojiKeyboard then runs without loading or saving
        // recents and tones.
        std::shared_ptr<core::Prefs> prefs;
        try {
            prefs = m_container.read(prefsProvider);
        } catch (...) {
        }
        m_emoji = new EmojiKeyboard(m_target, prefs);
        page = m_emoji;
    } else if (tab == 1 && !m_gifs) {
        m_gifs = new GifGrid(m_container, m_onGif, false);
        page = m_gifs;
    } else if (tab == 2 && !m_stickers) {
        m_stickers = new GifGrid(m_container, m_onSticker, true);
        page = m_stickers;
    }
    if (page) {
        // The placeholder must be fetched before the insert, which pushes it from index tab to tab
        // + 1. Taking it out brings the count back to three, so the other pages keep their index.
        // removeWidget does not delete, hence deleteLater.
        QWidget* placeholder = m_pages->widget(tab);
        m_pages->insertWidget(tab, page);
        m_pages->removeWidget(placeholder);
        placeholder->deleteLater();
    }
    m_pages->setCurrentIndex(tab);
}

void EmojiGifPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
    p.setPen(QPen(AppBorder::color(), std::max(1.0, pxF(AppBorder::width()))));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
