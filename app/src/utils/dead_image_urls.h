#pragma once
// The process-wide list of image URLs whose load failed: the network image
// view and the list precaching skip them for 120 s after the failure.

#include <QString>

// True when url was marked dead less than 120 s ago (monotonic clock); an
// older mark is removed and false is answered; an unmarked URL gives false.
bool isDeadImageUrl(const QString& url);
// Marks url dead at the present time; the empty text is ignored.
void markDeadImageUrl(const QString& url);
// Empties the list, so that every URL is tried again (sign-out).
void clearNetImageFailureCache();
// How many marks the list holds (expired ones included until they are asked about).
int deadImageUrlCount();
