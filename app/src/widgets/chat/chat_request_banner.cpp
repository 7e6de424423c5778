/*
 * Shows the state of a message request as a strip with a text and, for an incoming request that
 * isn't rejected, buttons to decline or accept. Reading the request and deciding whether it locks
 * the composer are left to chat_thread, while the direction and status tests here choose the
 * wording and the buttons. The constructor settles both from the request it is given, and the
 * callbacks do the actual accepting or declining.
 */
#include "widgets/chat/chat_request_banner.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/chat_thread.h"
#include "widgets/app_button.h"
#include "widgets/chat_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

std::optional<QJsonObject> ChatRequestBanner::parse(const QJsonValue& value) { return chat_thread::requestStateOf(value); }

bool ChatRequestBanner::locksComposer(const std::optional<QJsonObject>& request) {
    return chat_thread::requestLocksComposer(request);
}

// A missing or unknown direction counts as not incoming, so such a request gets the sender's
// wording and no buttons.
bool ChatRequestBanner::isIncoming(const QJsonObject& request) {
    return request.value(QLatin1String("direction")).toString() == QLatin1String("incoming");
}

bool ChatRequestBanner::isRejected(const QJsonObject& request) {
    return request.value(QLatin1String("status")).toString() == QLatin1String("rejected");
}

// Direction is tested before status, so the rejection text appears only to the side that sent the
// request. Any other status on that side, including a missing one, reads as still waiting.
QString ChatRequestBanner::textFor(const QJsonObject& request, const QString& otherName) {
    const QVariantMap n{{QStringLiteral("n"), otherName}};
    if (isIncoming(request))
        return AppLang::tArgs(QStringLiteral("{n} vuole scriverti. Rispondi o accetta per chattare liberamente."), n);
    if (isRejected(request)) return AppLang::tArgs(QStringLiteral("{n} ha rifiutato la tua richiesta di messaggio."), n);
    return AppLang::tArgs(QStringLiteral("Richiesta inviata: potrai scrivere ancora quando {n} la accetta."), n);
}

ChatRequestBanner::ChatRequestBanner(const QJsonObject& request, const QString& otherName, bool busy,
                                     std::function<void()> onAccept, std::function<void()> onDecline, QWidget* parent)
    : QWidget(parent), m_text(textFor(request, otherName)) {
    setObjectName(QStringLiteral("chatRequestBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const bool buttons = isIncoming(request) && !isRejected(request);
    auto* column = new QVBoxLayout(this);
    // The bottom safe-area inset of a banner without buttons is nothing on a desktop window.
    column->setContentsMargins(px(16), px(12), px(16), px(12));
    column->setSpacing(px(10));
    auto* label = new QLabel(m_text);
    label->setObjectName(QStringLiteral("chatRequestText"));
    // The text contains the other person's name, and plain text keeps any markup in it from being
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(chat_look::font(13));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textSecondary());
    label->setPalette(pal);
    column->addWidget(label);
    // Without buttons the banner ends here, with the label as its only content.
    if (!buttons) return;
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    // While busy, the buttons stay in place but get an empty callback and are forced off below, so
    // a second tap can't start the same answer again.
    m_decline = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), busy ? std::function<void()>() : onDecline,
                                    AppActionVariant::neutral);
    m_decline->setObjectName(QStringLiteral("chatRequestDecline"));
    m_accept = new AppActionButton(AppLang::t(QStringLiteral("Accetta")), busy ? std::function<void()>() : onAccept,
                                   AppActionVariant::primary);
    m_accept->setObjectName(QStringLiteral("chatRequestAccept"));
    for (AppActionButton* b : {m_decline, m_accept}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (busy) b->setEnabledOverride(false);
        // Equal stretch gives both buttons the same share of the width, whatever the length of
        // their labels.
        row->addWidget(b, 1);
    }
    column->addLayout(row);
}

void ChatRequestBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::surface());
    // The pen is never thinner than one pixel: a scaled width of 0.5 is raised to 1.
    p.setPen(QPen(AppBorder::color(), std::max(1.0, pxF(AppBorder::width()))));
    // A one-pixel line centred on 0.5 covers exactly the first pixel row, from 0 to 1; centred on
    // 0, half of it would fall outside the widget.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
