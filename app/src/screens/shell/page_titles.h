#pragma once
// The title a page of the route table shows while its screen is not in the
// program yet (the neutral page): what a person would call the page.

#include <QString>

// The page's title (translated where its role reads English); for an
// unknown name a generic title.
QString pageTitleFor(const QString& pageName, const QString& location = QString());
