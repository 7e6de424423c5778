/*
 * Keeps the one presenter in a function-local static, made on first use, so it can be registered
 * while other statics are still being constructed.
 */
#include "core/global_notice.h"

namespace core {

namespace {
NoticePresenter& presenterSlot() {
    static NoticePresenter presenter;
    return presenter;
}
}  // namespace

NoticePresenter setNoticePresenter(NoticePresenter presenter) {
    NoticePresenter previous = std::move(presenterSlot());
    presenterSlot() = std::move(presenter);
    return previous;
}

void showGlobalNotice(const QString& message, bool isError) {
    if (const NoticePresenter& presenter = presenterSlot()) presenter(message, isError);
}

}  // namespace core
