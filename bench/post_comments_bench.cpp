// bench: movara-post-comments-bench
// A post's comments at size: 2,000 comments in 300 threads put one level
// deep (every thread expanded, and all collapsed), and the comment rows of
// the post page for 20 comments with 40 replies shown, built, laid out in
// the 600 px column and painted once (the budget: one frame), with and
// without a colour emoji in every comment.

#include "core/provider_container.h"
#include "models/post_comments.h"
#include "screens/community/comment_row_view.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QVBoxLayout>

namespace {

// `threads` top-level comments, then the replies spread over them in turn.
QList<QJsonObject> benchComments(int total, int threads, bool emoji = true) {
    QList<QJsonObject> out;
    out.reserve(total);
    for (int i = 0; i < total; ++i) {
        QJsonObject c{{"id", double(1000 + i)},
                      {"author_id", QStringLiteral("u-%1").arg(i % 60)},
                      {"author_username", QStringLiteral("atleta.%1").arg(i % 60)},
                      {"content", QStringLiteral("Grande sessione! Prossima volta anche io @coach_%1%2")
                                      .arg(i % 7)
                                      .arg(emoji ? QStringLiteral(" 💪") : QString())},
                      {"created_at", "2026-01-01T08:00:00Z"},
                      {"like_count", i % 9},
                      {"is_liked_by_me", i % 5 == 0}};
        c.insert("parent_comment_id", i < threads ? QJsonValue() : QJsonValue(double(1000 + (i % threads))));
        out.append(c);
    }
    return out;
}

void BM_ThreadTwoThousandComments(benchmark::State& state) {
    const QList<QJsonObject> list = benchComments(2000, 300);
    QSet<qint64> expanded;
    if (state.range(0) != 0)
        for (int i = 0; i < 300; ++i) expanded.insert(1000 + i);
    for (auto _ : state) benchmark::DoNotOptimize(comments::threadComments(list, expanded));
}
BENCHMARK(BM_ThreadTwoThousandComments)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PostPageCommentRows(benchmark::State& state) {
    core::ProviderContainer container;
    // 20 threads, two replies each, all expanded: 60 rows.
    const QList<QJsonObject> list = benchComments(60, 20, state.range(0) != 0);
    QSet<qint64> expanded;
    for (int i = 0; i < 20; ++i) expanded.insert(1000 + i);
    const QList<comments::ThreadedEntry> entries = comments::threadComments(list, expanded);
    QImage frame(QSize(600, 900), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(16, 16, 16, 16);
        for (const comments::ThreadedEntry& e : entries)
            box->addWidget(new CommentRowView(container, list.at(e.index), QByteArray(), e.isReply, e.replyCount, true,
                                              CommentRowView::Actions(), &column));
        box->addStretch(1);
        column.resize(600, std::max(900, column.sizeHint().height()));
        column.show();
        frame.fill(Qt::transparent);
        column.render(&frame, QPoint(), QRegion(0, 0, 600, 900));
        benchmark::DoNotOptimize(frame.bits());
    }
}
// Arg 0: text only; 1: a colour emoji in every comment.
BENCHMARK(BM_PostPageCommentRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
