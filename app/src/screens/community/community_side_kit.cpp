/*
 * Supplies plain labels, flat text buttons and a cursor-based reader of post pages with its
 * footer. wantsMoreAt tells from the scroll position whether to call loadNext, which fetches a
 * page, stores it through take and reports through the changed callback. The owner can then redraw
 * from shownBody and pagesFooter. restart empties the state and raises generation, which makes a
 * reply still under way void.
 */
#include "screens/community/community_side_kit.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "utils/api_error_text.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <exception>

namespace community_side {

// QLabel otherwise detects rich text by itself; with this format, text such as <b>ciao</b> shows
// its tags literally.
QLabel* plainText(const QString& text, const ui::TextStyle& style) {
    QLabel* label = ui::text(text, style);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* textButton(const QString& label, const QString& objectName, std::function<void()> onTap, QObject* context) {
    auto* button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; border: none; padding: 6px 10px;").arg(AppColors::primary().name()));
    // The connection belongs to context, so onTap is no longer called once that object is
    // destroyed, even if the button outlives it.
    QObject::connect(button, &QPushButton::clicked, context, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return button;
}

QString PostPages::shownBody() const {
    // Posts come first, so a list already shown stays while the next page loads or fails; the
    // footer reports that state.
    if (!posts.isEmpty()) return QStringLiteral("list");
    if (loading) return QStringLiteral("loading");
    if (error) return QStringLiteral("error");
    return QStringLiteral("empty");
}

void PostPages::restart() {
    ++generation;
    posts.clear();
    nextCursor.reset();
    hasMore = true;
    error.reset();
    failure = nullptr;
    // Allows a new loadNext at once, although an older fetch may still be running.
    loading = false;
}

void PostPages::take(const QJsonObject& reply) {
    for (const QJsonValue& v : reply.value(QLatin1String("posts")).toArray())
        if (v.isObject()) posts.append(v.toObject());
    const QJsonValue next = reply.value(QLatin1String("next_cursor"));
    nextCursor = next.isString() && !next.toString().isEmpty() ? std::optional<QString>(next.toString()) : std::nullopt;
    // Only a JSON true counts: a missing field, 1 or the text "true" all end the paging.
    hasMore = reply.value(QLatin1String("has_more")) == QJsonValue(true);
}

bool PostPages::wantsMoreAt(const QScrollBar* bar, int nearEndPx) const {
    if (!bar || loading || !hasMore) return false;
    // A list shorter than its view cannot be scrolled: pages are read until it
    // fills the view (after a failure, "Riprova" asks again).
    if (bar->maximum() <= 0) return !error;
    // With a maximum of 2000 and nearEndPx of 400, 1601 asks for more and 1600 does not.
    return bar->value() > bar->maximum() - nearEndPx;
}

QCoro::Task<void> PostPages::loadNext(QObject* owner, Fetch fetch, std::function<void()> changed) {
    if (loading || !hasMore) co_return;
    loading = true;
    error.reset();
    this->failure = nullptr;
    if (changed) changed();
    const quint64 started = generation;
    const QPointer<QObject> alive(owner);
    QJsonObject reply;
    std::optional<QString> failed;
    std::exception_ptr thrown;
    try {
        reply = co_await fetch(nextCursor);
    } catch (const std::exception& e) {
        failed = QString::fromUtf8(e.what());
        thrown = std::current_exception();
    } catch (...) {
        failed = QStringLiteral("error");
        thrown = std::current_exception();
    }
    // The owner is tested first, as this object may have died with it. If generation was 3 at the
    // start and is now 4, the reply is dropped and loading is left alone, since it may belong to a
    // newer load.
    if (!alive || started != generation) co_return;  // gone, or a restart voided this page
    loading = false;
    if (failed) {
        error = failed;
        failure = thrown;
    } else {
        take(reply);
    }
    if (changed) changed();
}

// Null when there are no more pages, so callers must check before adding it.
QWidget* pagesFooter(PostPages& pages, const QString& objectPrefix, std::function<void()> retry, QObject* context) {
    if (!pages.hasMore) return nullptr;
    auto* foot = new QWidget();
    auto* column = new QVBoxLayout(foot);
    column->setContentsMargins(0, px(12), 0, 0);
    // The spinner also shows when nothing is loading yet but more pages remain.
    if (!pages.error || pages.loading) {
        column->addWidget(new KitSpinner(18), 0, Qt::AlignHCenter);
        return foot;
    }
    auto* text = plainText(loadFailureText(pages.failure, AppLang::t(QStringLiteral("Errore di caricamento"))),
                           ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    text->setObjectName(objectPrefix + QStringLiteral("FooterError"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // A raw pointer, so pages must live at least as long as context, which the handler checks
    // first.
    PostPages* shown = &pages;
    const QPointer<QObject> alive(context);
    column->addWidget(textButton(AppLang::t(QStringLiteral("Riprova")), objectPrefix + QStringLiteral("FooterRetry"), [alive, shown, retry] {
        if (!alive) return;
        // Cleared before retry, because wantsMoreAt refuses a list shorter than its view while an
        // error is set.
        shown->error.reset();
        shown->failure = nullptr;
        if (retry) retry();
    }, context), 0, Qt::AlignHCenter);
    return foot;
}

}  // namespace community_side
