#pragma once
// The pictures the AI coach generates for banner drafts, one per prompt and
// gym for the rest of the run: POST "/api/coach/generate-banner-image"
// {"prompt"} answers {"image_url"}. A prompt already answered gives its URL
// at once; a request already running for it is shared by every asker; an
// empty answer or a failure gives none and is not kept, so a later ask
// tries again. The cache is cleared at every account change.

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;

// The picture's URL for a prompt, or none; never throws.
QCoro::Task<std::optional<QString>> generateVeylaBannerImage(ApiClient& api, QString prompt);
// The picture already generated for the prompt in the active gym, or none.
std::optional<QString> veylaBannerCached(const ApiClient& api, const QString& prompt);
// Forgets every picture (an account change).
void clearVeylaBannerImages();
