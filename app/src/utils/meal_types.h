#pragma once
// Meal-type keys: the legacy keys still found in stored plans mapped to
// the ones in use.

#include <QString>

// The key in use for a stored meal-type key (unknown keys are returned as they are).
QString canonicalMealType(const QString& key);
