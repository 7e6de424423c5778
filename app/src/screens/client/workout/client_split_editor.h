#pragma once
// The page on which a client creates or edits one of their weekly splits: a
// name, a cover and, Monday to Sunday, one of their workouts or rest. Saving
// writes the split (0-based days, training days only), reloads the library
// and the home bundle and closes the page.

#include <QJsonObject>
#include <QList>
#include <optional>

class QWidget;
namespace core {
class ProviderContainer;
}

// The page (object name "SplitEditorPage"); `workouts` are the library's
// workout maps, `existing` the split to edit (none: a new split).
QWidget* createSplitEditorPage(core::ProviderContainer& container, QList<QJsonObject> workouts,
                               std::optional<QJsonObject> existing);
