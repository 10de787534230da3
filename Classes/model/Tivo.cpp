/*
 * Counts the recordings in a tree of shows and folders and words the result. Asking for the
 * description has a side effect: while the count is zero it also requests the recordings from the
 * site, and returns "0 recordings" without waiting for the answer.
 */
#include "model/Tivo.h"

#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"

namespace {
// A folder counts for what it holds, not for itself: one show beside a folder of two gives 3, and
// an empty folder adds 0.
int countOne(const ShowRecord& show) {
    if (!Tivo::isFolder(show))
        return 1;
    return Tivo::countShows(show.value(QStringLiteral("children")).toList());
}
} // namespace

Tivo::Tivo(const xmlNode* element)
    : Device(element) {}

int Tivo::countShows(const ShowList& shows) {
    int count = 0;
    for (const ShowRecord& show : shows)
        count += countOne(show);
    return count;
}

int Tivo::countShows(const QVariantList& shows) {
    int count = 0;
    for (const QVariant& show : shows)
        count += countOne(show.toMap());
    return count;
}

void Tivo::fetchShows() const {
    // Every read of an empty recorder's description asks again, and lists read it on every reload:
    // one request waiting in the queue is enough.
    const auto self = std::const_pointer_cast<Device>(weak_from_this().lock());
    ApplicationModel::siteCommands().sendCommandForDevice(ScriptCommand::fetchRecordingsForTivo(identifier()), self,
                                                          SiteCommandSender::Merge::WithIdenticalWaiting);
}

QString Tivo::description() const {
    const int count = showCount();
    if (count == 0)
        fetchShows();
    return countPhrase(count);
}

QString Tivo::countPhrase(int recordings) {
    if (recordings == 1)
        return QStringLiteral("1 recording");
    return QStringLiteral("%1 recordings").arg(recordings);
}
