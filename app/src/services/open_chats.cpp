/*
 * Keeps the open chats in one function-local static vector, built on first use, which every
 * function here reaches through the same accessor.
 */
#include "services/open_chats.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const void*, QString>>& openChatEntries() {
    static std::vector<std::pair<const void*, QString>> entries;
    return entries;
}

}  // namespace

void pushOpenChat(const void* owner, const QString& conversationId) {
    if (conversationId.isEmpty()) return;
    openChatEntries().emplace_back(owner, conversationId);
}

void popOpenChat(const void* owner) {
    auto& entries = openChatEntries();
    // An owner may hold several entries at any position; the rest keep their order.
    std::erase_if(entries, [owner](const auto& e) { return e.first == owner; });
}

std::optional<QString> currentOpenChatId() {
    const auto& entries = openChatEntries();
    if (entries.empty()) return std::nullopt;
    return entries.back().second;
}

void clearOpenChats() { openChatEntries().clear(); }
