#include "widgets/load_error_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QVBoxLayout>

LoadErrorView::LoadErrorView(const QString& message, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("loadErrorView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(16), px(24), px(16));
    column->setSpacing(0);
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
    m_message->setTextFormat(Qt::PlainText);  // often the server's own words
    m_message->setText(message);
    m_message->setObjectName(m_options.messageName.isEmpty() ? QStringLiteral("loadErrorMessage") : m_options.messageName);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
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

QString LoadErrorView::message() const { return m_message->text(); }

void LoadErrorView::setMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString LoadErrorView::heading() const { return m_heading ? m_heading->text() : QString(); }

void LoadErrorView::applyLook() {
    if (auto* icon = static_cast<AppGlyphIcon*>(m_icon))
        icon->setColor(m_options.dangerIcon ? ClientColors::danger() : ClientColors::textTertiary());
    if (m_heading) ui::TextStyle::of(16, 700, ClientColors::textPrimary()).apply(m_heading);
    // Under a heading the message is its detail: smaller and quieter.
    const QColor ink = m_options.dangerMessage ? ClientColors::danger()
                       : m_heading             ? ClientColors::textTertiary()
                                               : ClientColors::textSecondary();
    ui::TextStyle::of(m_heading ? 12.5 : 14, 500, ink).apply(m_message);
}
