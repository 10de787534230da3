#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>

// Reads the items of the service's RSS 2.0 news feed. The feed comes from the network: a document
// that cannot be read gives no items, never a failure.
class NewsFeed {
public:
    // A news item: "title", "link" (texts) and "date" (QDateTime), each only when the item has it.
    using Item = QVariantMap;

    // The first `maximum` items of the document ("/rss/channel/item"), in document order.
    static QList<Item> itemsFromDocument(const QByteArray& document, int maximum);
};
