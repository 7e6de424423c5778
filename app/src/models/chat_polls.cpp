/*
 * Tallies a poll's votes for display and applies the viewer's own vote to a copy of the poll. Both
 * directions read ballots through choicesOf or wholeOf, so a single id and a list of ids are
 * understood alike. Neither function changes the poll it is given.
 */
#include "models/chat_polls.h"

#include "core/json.h"

#include <QHash>
#include <QJsonArray>
#include <cmath>

namespace chat_polls {

namespace {

// A JSON number as a whole option id.
bool wholeOf(const QJsonValue& v, qint64* out) {
    // Fractions are cut toward zero, so 2.9 names option 2. On failure *out is left untouched.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return false;
    *out = json::clampToInt64(std::trunc(v.toDouble()));
    return true;
}

QList<qint64> choicesOf(const QJsonValue& v) {
    QList<qint64> out;
    qint64 id = 0;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            if (wholeOf(item, &id)) out.append(id);
    } else if (wholeOf(v, &id)) {
        out.append(id);
    }
    return out;
}

}  // namespace

PollView pollViewOf(const QJsonObject& poll, const QString& me) {
    PollView view;
    const QJsonValue question = poll.value(QLatin1String("question"));
    view.question = question.isString() ? question.toString() : QString();
    // Only a JSON true counts; 1 or "true" leaves the poll single-choice.
    view.multiple = poll.value(QLatin1String("multiple")) == QJsonValue(true);
    const QJsonValue votesValue = poll.value(QLatin1String("votes"));
    const QJsonObject votes = votesValue.isObject() ? votesValue.toObject() : QJsonObject();
    QHash<qint64, int> counts;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it)
        for (qint64 id : choicesOf(it.value())) counts[id] += 1;
    view.voters = int(votes.size());
    // Without an entry for the viewer the value is undefined, which gives an empty list.
    const QList<qint64> mine = choicesOf(votes.value(me));
    for (const QJsonValue& v : poll.value(QLatin1String("options")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        OptionView option;
        qint64 id = 0;
        if (wholeOf(o.value(QLatin1String("id")), &id)) option.id = id;
        const QJsonValue text = o.value(QLatin1String("text"));
        option.text = text.isString() ? text.toString() : QString();
        option.count = counts.value(option.id);
        // Divides by people, so shares in a multiple-choice poll can add up to more than 1: with 4
        // voters, options with 3 and 2 ballots get 0.75 and 0.5. The clamp holds the range even
        // when one ballot repeats an id.
        option.fraction = view.voters > 0 ? std::clamp(double(option.count) / view.voters, 0.0, 1.0) : 0.0;
        option.mine = mine.contains(option.id);
        view.options.append(option);
    }
    return view;
}

QJsonObject withVote(const QJsonObject& poll, const QString& me, qint64 optionId) {
    QJsonObject out = poll;
    const QJsonValue votesValue = poll.value(QLatin1String("votes"));
    QJsonObject votes = votesValue.isObject() ? votesValue.toObject() : QJsonObject();
    if (poll.value(QLatin1String("multiple")) == QJsonValue(true)) {
        QList<qint64> mine = choicesOf(votes.value(me));
        if (mine.contains(optionId))
            mine.removeAll(optionId);
        else
            mine.append(optionId);
        if (mine.isEmpty()) {
            // The entry must go rather than become an empty list, since pollViewOf counts entries
            // as voters.
            votes.remove(me);
        } else {
            QJsonArray list;
            for (qint64 id : mine) list.append(id);
            votes.insert(me, list);
        }
    } else {
        qint64 current = 0;
        // A list stored in a single-choice poll does not read as a number, so the new id replaces
        // it.
        const bool has = wholeOf(votes.value(me), &current);
        if (has && current == optionId)
            votes.remove(me);
        else
            votes.insert(me, optionId);
    }
    out.insert(QStringLiteral("votes"), votes);
    return out;
}

QString votersText(int voters) {
    return voters == 1 ? QStringLiteral("1 voto") : QString::number(voters) + QStringLiteral(" voti");
}

}  // namespace chat_polls
