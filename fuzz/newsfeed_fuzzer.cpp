// Feeds arbitrary bytes to the news-feed reader as the body of the feed's HTTP reply. Besides not
// crashing: at most the asked number of items, the first ones of a longer read in the same order,
// each holding only a title, a link and a valid date.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QDateTime>

#include "platform/NewsFeed.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray document(reinterpret_cast<const char*>(data), int(size));
    const QList<NewsFeed::Item> shown = NewsFeed::itemsFromDocument(document, 3);
    const QList<NewsFeed::Item> all = NewsFeed::itemsFromDocument(document, 1 << 20);
    if (shown.size() > 3 || shown != all.mid(0, 3))
        std::abort();
    for (const NewsFeed::Item& item : all) {
        for (auto field = item.cbegin(); field != item.cend(); ++field) {
            if (field.key() == QLatin1String("date")) {
                if (!field.value().toDateTime().isValid())
                    std::abort();
            } else if (field.key() != QLatin1String("title") && field.key() != QLatin1String("link")) {
                std::abort();
            }
        }
    }
    return 0;
}
