/*
 * Shows one post's comments as a flat, scrolling list above a composer, and registers that sheet
 * under the page name "CommentsSheet". The CommentSession holds the items and does the loading and
 * sending; the composer's callbacks go to it, and each change it reports makes rebuild() recreate
 * all the rows. Because rows are short-lived, the highlight state is kept in the sheet and put
 * back on new rows. The constructor joins session and composer before the first rebuild() and
 * load, and sets the session's callbacks before it subscribes to live changes.
 */
#include "screens/community/comments_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/post_comments.h"
#include "platform/crash_reporting.h"
#include "providers/community_providers.h"
#include "screens/shell/page_registry.h"
#include "utils/server_time.h"
#include "widgets/app_anim.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/community/comment_body.h"
#include "widgets/community/comment_composer.h"
#include "widgets/community/comment_session.h"
#include "widgets/community/community_openers.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/plan_format_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// One comment of the sheet: avatar, name, age and body; tinted while highlighted.
class SheetCommentRow final : public QWidget {
public:
    // The avatar and the name share one onAuthor; an empty function means the author can't be
    // opened. In the row's layout the avatar is item 0, the gap item 1 and the texts item 2, so
    // the stretch at index 2 gives the texts all the spare width.
    SheetCommentRow(core::ProviderContainer& container, const CommentItem& item, std::function<void()> onAuthor)
        : m_comment(item.map) {
        setObjectName(QStringLiteral("sheetCommentRow"));
        setProperty("commentId", posts::postId(item.map));
        const QString name = posts::text(item.map, L1("author_username"));
        auto* avatar = commentAvatar(posts::text(item.map, L1("author_profile_picture")), name, 16, QStringLiteral("U"), onAuthor);
        auto* nameLabel = new CommentTapLabel(name, onAuthor);
        nameLabel->setObjectName(QStringLiteral("sheetCommentAuthor"));
        ui::TextStyle::of(13, 800, ClientColors::textPrimary()).apply(nameLabel);
        auto* age = ui::text(relativeTimeLabel(posts::text(item.map, L1("created_at"))),
                             ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()));
        auto* body = new CommentBody(container, item.map, item.localImage, posts::mentionsOf(item.map));
        auto* texts = ui::vbox({ui::hbox({nameLabel, ui::gap(6), age, ui::stretch()}), ui::gap(2), body});
        auto* row = ui::hbox({avatar, ui::gap(10), texts});
        row->setAlignment(avatar, Qt::AlignTop);
        row->setStretch(2, 1);
        ui::padding(row, 16, 8, 16, 8);
        setLayout(row);
    }
    const QJsonObject& comment() const { return m_comment; }
    // The fade starts from the tint shown now, not from 0 or 1, so a change of mind in mid-fade
    // doesn't jump. Switched off at 0.6, the row passes 0.3 when the eased t is 0.5. The QPointer
    // covers a row discarded by rebuild() while its animation runs.
    void setHighlighted(bool on) {
        const double from = m_tint;
        const double to = on ? 1.0 : 0.0;
        QPointer<SheetCommentRow> self(this);
        AppAnim::run(this, 450, [self, from, to](double t) {
            if (!self) return;
            self->m_tint = from + (to - from) * t;
            self->update();
        }, QEasingCurve::OutCubic);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_tint <= 0) return;
        QPainter p(this);
        QColor c = AppColors::primary();
        c.setAlphaF(0.14 * m_tint);
        p.fillRect(rect(), c);
    }

private:
    QJsonObject m_comment;
    double m_tint = 0;
};

// The initializer runs while the program's static objects are set up, so the page name is known
// without a call from elsewhere. The bool exists just to give the lambda a reason to run.
const bool kCommentsSheetRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CommentsSheet"), [](const PageArgs& args) -> QWidget* {
        core::ProviderContainer* c = &args.container;
        CommentsSheet::Params params;
        params.post = QJsonObject::fromVariantMap(args.values.value(QStringLiteral("post")).toMap());
        const QString highlight = args.values.value(QStringLiteral("highlightCommentId")).toString();
        if (!highlight.isEmpty()) params.highlightCommentId = highlight;
        QString scope = args.values.value(QStringLiteral("scope")).toString();
        if (scope.isEmpty()) scope = QStringLiteral("local");
        const QString postId = posts::postId(params.post);
        // The container is kept as a plain pointer, so it has to outlive the sheet. The post id
        // and the scope are copied because args ends with this call.
        params.onAdded = [c, scope, postId] { c->notifier(communityFeedProvider(scope)).incrementCommentCount(postId, 1); };
        params.onDeleted = [c, scope, postId] { c->notifier(communityFeedProvider(scope)).incrementCommentCount(postId, -1); };
        const auto open = args.values.value(QStringLiteral("onOpenProfile")).value<community_open::OpenProfileFn>();
        // The callbacks are moved into the sheet's constructor, before there is a sheet to point
        // at. They share this holder instead, which is filled right after construction; its
        // QPointer turns null when the sheet is destroyed, and then nothing is popped or grown.
        auto sheet = std::make_shared<QPointer<CommentsSheet>>();
        params.onOpenProfile = [sheet, open](const QString& kind, const QString& id) {
            if (*sheet) OverlayRoute::pop(*sheet);
            if (open) open(kind, id);
        };
        params.onExpand = [sheet] {
            if (*sheet) growSheet(*sheet, 0.95, 220);
        };
        auto* view = new CommentsSheet(args.container, std::move(params));
        *sheet = view;
        return view;
    });
    return true;
}();

}  // namespace

CommentsSheet::CommentsSheet(core::ProviderContainer& container, Params params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    setObjectName(QStringLiteral("commentsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(10), 0, px(10));
    column->setSpacing(0);
    column->addWidget(planSheetHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(10));
    auto* title = ui::text(AppLang::t(QStringLiteral("Commenti")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("commentsSheetTitle"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(px(8));
    column->addWidget(ui::hairline());

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("commentsSheetList"));
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, px(4), 0, px(4));
    m_list->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    column->addWidget(m_scroll, 1);
    column->addWidget(ui::hairline());

    CommentSession::Config config;
    config.postId = posts::postId(m_params.post);
    config.newestOnTop = true;
    config.withReplies = false;
    config.translateYou = false;
    config.liveChannel = QStringLiteral("sheet-comments:") + config.postId;
    m_session = new CommentSession(m_container, config, this);
    QPointer<CommentsSheet> self(this);
    CommentComposer::Callbacks callbacks;
    callbacks.onSend = [self] {
        if (self) self->m_session->sendComment();
    };
    callbacks.onMedia = [self](const QString& kind, const QString& url) {
        if (self) self->m_session->sendMediaComment(kind, url);
    };
    callbacks.onImage = [self](QByteArray bytes, QString name) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<void> sending = self->m_session->sendImageComment(bytes, name);
        co_await std::move(sending);
    };
    callbacks.onPanelToggled = [self](bool open) {
        if (self && open && self->m_params.onExpand) self->m_params.onExpand();
    };
    m_composer = new CommentComposer(m_container, callbacks, 240, this);
    auto* composerBox = new QVBoxLayout();
    ui::padding(composerBox, 12, 8, 12, 0);
    composerBox->addWidget(m_composer);
    column->addLayout(composerBox);
    m_session->setComposer(m_composer);
    m_session->onChanged = [self] {
        if (self) self->rebuild();
    };
    // The host's callbacks take no number: the sign of delta picks which one is called, and a
    // delta of 0 calls neither.
    m_session->onCountChanged = [self](int delta) {
        if (!self) return;
        if (delta > 0 && self->m_params.onAdded) self->m_params.onAdded();
        if (delta < 0 && self->m_params.onDeleted) self->m_params.onDeleted();
    };
    rebuild();
    // The sheet is passed as a parameter, not captured: a coroutine copies its parameters into its
    // own frame, while captures stay in this temporary lambda, which is gone after the statement.
    // The sheet may be closed during the load, so it is tested again after the await.
    platform::runDetached([](QPointer<CommentsSheet> sheet) -> QCoro::Task<void> {
        if (!sheet) co_return;
        QCoro::Task<void> loading = sheet->m_session->load();
        co_await std::move(loading);
        if (sheet) sheet->maybeHighlight();
    }(self));
    // A reload for a live row also tries a highlight that has not happened yet.
    m_session->onReloaded = [self] {
        if (self) self->maybeHighlight();
    };
    m_session->subscribe();
}

QString CommentsSheet::emptyText() const { return m_empty && !m_empty->isHidden() ? m_empty->text() : QString(); }

// Four outcomes, tested in this order: the spinner while loading, even if items exist; the failure
// view, when nothing is listed; the empty text; the rows. A failure with comments already listed
// therefore leaves them on show. m_rows, m_empty and m_spinner are reset first because the widgets
// they point to have just been discarded.
void CommentsSheet::rebuild() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    m_rows.clear();
    m_empty = nullptr;
    m_spinner = nullptr;
    if (m_session->loading()) {
        m_spinner = new KitSpinner(18, AppColors::primary(), 2);
        m_list->addStretch(1);
        m_list->addWidget(m_spinner, 0, Qt::AlignCenter);
        m_list->addStretch(1);
        return;
    }
    if (m_session->items().isEmpty() && m_session->loadFailure()) {
        // A time-out or a server out of reach says so; any other failure the sheet's words.
        m_list->addWidget(m_session->makeFailureView(QStringLiteral("commentsSheetError"), QStringLiteral("commentsSheetRetry")), 1);
        return;
    }
    if (m_session->items().isEmpty()) {
        m_empty = ui::text(AppLang::t(QStringLiteral("Nessun commento")), ui::TextStyle::of(13.5, 600, ClientColors::textTertiary()));
        m_empty->setObjectName(QStringLiteral("commentsSheetEmpty"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_list->addStretch(1);
        m_list->addWidget(m_empty);
        m_list->addStretch(1);
        return;
    }
    QPointer<CommentsSheet> self(this);
    int index = 0;
    for (const CommentItem& item : m_session->items()) {
        const QJsonObject map = item.map;
        const QString author = posts::idText(map.value(L1("author_id")));
        std::function<void()> onAuthor;
        if (!author.isEmpty() && author != QLatin1StringView(comments::kOwnPlaceholderAuthor))
            onAuthor = [self, map] {
                if (self) self->openProfile(map);
            };
        auto* row = new SheetCommentRow(m_container, item, onAuthor);
        // New rows start without tint, so a rebuild during the highlight has to ask for it again.
        if (m_highlightOn && index == m_highlightIndex) row->setHighlighted(true);
        m_list->addWidget(row);
        m_rows.append(row);
        ++index;
    }
    m_list->addStretch(1);
}

// A comment with role "gym", author 3 and gym 7 opens ("gym", "7"); without a gym id it opens
// ("user", "3"). The author tests made in rebuild() are repeated here because this method is
// public.
void CommentsSheet::openProfile(const QJsonObject& comment) {
    const QString author = posts::idText(comment.value(L1("author_id")));
    if (author.isEmpty() || author == QLatin1StringView(comments::kOwnPlaceholderAuthor) || !m_params.onOpenProfile) return;
    const QString gym = posts::idText(comment.value(L1("author_gym_id")));
    if (posts::text(comment, L1("author_role")) == L1("gym") && !gym.isEmpty()) {
        m_params.onOpenProfile(QStringLiteral("gym"), gym);
        return;
    }
    m_params.onOpenProfile(QStringLiteral("user"), author);
}

// Called after the first load and after each reload. m_highlightDone is set once the comment is
// found, so a miss leaves the next reload free to try again, and a hit is never repeated.
void CommentsSheet::maybeHighlight() {
    if (m_highlightDone || !m_params.highlightCommentId || m_params.highlightCommentId->isEmpty()) return;
    int index = -1;
    for (int i = 0; i < m_session->items().size(); ++i)
        if (posts::postId(m_session->items().at(i).map) == *m_params.highlightCommentId) {
            index = i;
            break;
        }
    if (index < 0) return;
    m_highlightDone = true;
    m_highlightIndex = index;
    m_highlightOn = true;
    rebuild();
    QPointer<CommentsSheet> self(this);
    // The rows were just rebuilt and have no laid-out positions yet, so the work is spread over
    // two turns of the event loop. The first jumps by estimate, index 5 to px(64) * 5; the second
    // reads the row's real top and scrolls it to 30 % of the viewport: top 900 in a 500 high
    // viewport gives 750.
    QTimer::singleShot(0, this, [self, index] {
        if (!self) return;
        QScrollBar* bar = self->m_scroll->verticalScrollBar();
        bar->setValue(std::clamp(index * px(kRowJumpPx), 0, bar->maximum()));
        QTimer::singleShot(0, self, [self, index] {
            if (!self) return;
            // The list may have been rebuilt with fewer rows since the timer was set.
            if (index < self->m_rows.size()) {
                QWidget* row = self->m_rows.at(index);
                QScrollBar* b = self->m_scroll->verticalScrollBar();
                const int top = row->mapTo(self->m_scroll->widget(), QPoint(0, 0)).y();
                const int target = std::clamp(top - int(self->m_scroll->viewport()->height() * 0.3), 0, b->maximum());
                const int from = b->value();
                QPointer<QScrollBar> guard(b);
                AppAnim::run(self, 250, [guard, from, target](double t) {
                    if (guard) guard->setValue(int(from + (target - from) * t));
                }, QEasingCurve::OutCubic);
            }
            // 250 ms of scrolling plus 1200 ms of rest, so the tint stays for its full time after
            // the row has arrived.
            core::Clock::instance().singleShot(250 + 1200, self, [self] {
                if (!self) return;
                self->m_highlightOn = false;
                for (QWidget* row : self->m_rows) static_cast<SheetCommentRow*>(row)->setHighlighted(false);
            });
        });
    });
}

// Leaves 240 for the rest of the sheet, within limits. At a scale of 1, a height of 500 gives a
// panel of 260, a height of 300 gives 120 and one of 900 gives 330.
void CommentsSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_composer->setPanelHeight(std::clamp(height() - px(240), px(120), px(330)));
}
