/*
 * Shows a failed load as a centred column or as a compact row, chosen once from the options at
 * construction. The message label is created in either layout, while icon, heading and retry
 * button exist only when the options ask for them, so later code tests the icon and heading for
 * null. Building sets structure and text; applyLook then sets colours and fonts, and runs again on
 * each primaryTick change. Exceptions become text through loadFailureText, and a click on retry
 * only emits retryRequested, leaving the reload to whoever listens.
 */
#include "widgets/load_error_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

LoadErrorView::LoadErrorView(const QString& message, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("loadErrorView"));
    if (m_options.inRow) {
        buildRow(message);
        applyLook();
        connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { applyLook(); });
        // buildRow has already installed this widget's layout, and a QWidget takes only one, so
        // the column must not be built as well.
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(16), px(24), px(16));
    column->setSpacing(0);
    // This stretch and its twin at the end share the spare height equally, which centres the
    // content vertically.
    column->addStretch(1);
    if (m_options.icon) {
        m_icon = new AppGlyphIcon(*m_options.icon, 40, ClientColors::textTertiary(), this);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addSpacing(px(12));
    }
    if (!m_options.heading.isEmpty()) {
        m_heading = new QLabel(m_options.heading, this);
        m_heading->setObjectName(QStringLiteral("loadErrorHeading"));
        m_heading->setAlignment(Qt::AlignCenter);
        m_heading->setWordWrap(true);
        column->addWidget(m_heading);
        column->addSpacing(px(6));
    }
    m_message = new QLabel(this);
    // QLabel's default format detection would render text that looks like markup as rich text;
    // plain text shows it literally.
    m_message->setTextFormat(Qt::PlainText);  // often the server's own words
    m_message->setText(message);
    m_message->setObjectName(m_options.messageName.isEmpty() ? QStringLiteral("loadErrorMessage") : m_options.messageName);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // An empty message hides the label rather than omitting it, so setMessage can fill it later
    // without touching the layout.
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message);
    if (m_options.retryShown) {
        column->addSpacing(px(14));
        m_retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [this] { Q_EMIT retryRequested(); },
                                      AppActionVariant::primary, this);
        m_retry->setObjectName(m_options.retryName.isEmpty() ? QStringLiteral("loadErrorRetry") : m_options.retryName);
        if (m_options.retryIcon) m_retry->setIcon(*m_options.retryIcon);
        column->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    applyLook();
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { applyLook(); });
}

LoadErrorView::LoadErrorView(std::exception_ptr error, const QString& fallback, Options options, QWidget* parent)
    : LoadErrorView(loadFailureText(std::move(error), fallback), std::move(options), parent) {}

// Runs from the constructor before applyLook, which uses m_message without a null check.
void LoadErrorView::buildRow(const QString& message) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    if (m_options.icon) {
        m_icon = new AppGlyphIcon(*m_options.icon, 18, ClientColors::textTertiary(), this);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(px(2));
    if (!m_options.heading.isEmpty()) {
        m_heading = new QLabel(m_options.heading, this);
        m_heading->setObjectName(QStringLiteral("loadErrorHeading"));
        m_heading->setWordWrap(true);
        texts->addWidget(m_heading);
    }
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);  // often the server's own words
    m_message->setText(message);
    m_message->setObjectName(m_options.messageName.isEmpty() ? QStringLiteral("loadErrorMessage") : m_options.messageName);
    m_message->setWordWrap(true);
    m_message->setVisible(!message.isEmpty());
    texts->addWidget(m_message);
    // The text column takes all the spare width, which pushes the retry button to the far end of
    // the row.
    row->addLayout(texts, 1);
    if (m_options.retryShown) {
        m_retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [this] { Q_EMIT retryRequested(); },
                                      AppActionVariant::primary, this);
        m_retry->setObjectName(m_options.retryName.isEmpty() ? QStringLiteral("loadErrorRetry") : m_options.retryName);
        if (m_options.retryIcon) m_retry->setIcon(*m_options.retryIcon);
        row->addWidget(m_retry, 0, Qt::AlignVCenter);
    }
}

QString LoadErrorView::message() const { return m_message->text(); }

// Changes text and visibility only; the styling depends on the options and the heading, so
// applyLook need not run again.
void LoadErrorView::setMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void LoadErrorView::setFailure(std::exception_ptr error, const QString& fallback) {
    setMessage(loadFailureText(std::move(error), fallback));
}

QString LoadErrorView::heading() const { return m_heading ? m_heading->text() : QString(); }

void LoadErrorView::applyLook() {
    // Only an AppGlyphIcon is ever stored in m_icon here, which is what makes the unchecked cast
    // valid.
    if (auto* icon = static_cast<AppGlyphIcon*>(m_icon))
        icon->setColor(m_options.dangerIcon ? ClientColors::danger() : ClientColors::textTertiary());
    if (m_heading) ui::TextStyle::of(16, 700, ClientColors::textPrimary()).apply(m_heading);
    // Under a heading the message is its detail: smaller and quieter.
    // In a row the message is the line itself.
    const QColor ink = m_options.dangerMessage ? ClientColors::danger()
                       : m_heading             ? ClientColors::textTertiary()
                       : m_options.inRow       ? ClientColors::textPrimary()
                                               : ClientColors::textSecondary();
    // A lone message in a row gets 13.5 at weight 600, a lone one in a column 14 at weight 500;
    // under a heading both layouts use 12.5 at 500.
    const double size = m_options.inRow ? (m_heading ? 12.5 : 13.5) : (m_heading ? 12.5 : 14);
    ui::TextStyle::of(size, m_options.inRow && !m_heading ? 600 : 500, ink).apply(m_message);
    // Must follow the general heading style above, since it replaces size 16 with 13.5 for the
    // row.
    if (m_heading && m_options.inRow) ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()).apply(m_heading);
}
