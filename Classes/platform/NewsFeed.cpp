/*
 * Parses the feed into an XML tree, selects its item elements with an XPath query and copies the
 * title, date and link of each into a map. A failure before the loop returns the still empty list.
 * The query's libxml2 objects are held by unique_ptr, so each of these returns frees them.
 */
#include "platform/NewsFeed.h"

#include <memory>

#include <libxml/xpath.h>

#include "platform/DateFormatter.h"
#include "platform/XmlDocument.h"

namespace {
struct XPathContextFree {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
} // namespace

QList<NewsFeed::Item> NewsFeed::itemsFromDocument(const QByteArray& document, int maximum) {
    QList<Item> items;
    const XmlDocument feed = XmlDocument::parse(document);
    if (feed.isNull() || !feed.root())
        return items;
    // Declared after feed and therefore destroyed before it: the context points into the
    // document's tree.
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(feed.document()));
    if (!context)
        return items;
    context->node = feed.root();
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>("/rss/channel/item"), context.get()));
    // A failed evaluation gives a null result, and the node set itself can be null when nothing
    // matches.
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
        return items;

    // RSS dates are RFC 822 dates with English names, whatever the phone's language.
    static const DateFormatter pubDateFormat(QStringLiteral("EEE, dd MMM yyyy HH:mm:ss ZZ"),
                                             QStringLiteral("en_US_POSIX"));
    static const QString titleKey = QStringLiteral("title");
    static const QString linkKey = QStringLiteral("link");
    static const QString dateKey = QStringLiteral("date");
    const xmlNodeSetPtr nodes = result->nodesetval;
    // The limit counts collected items, not visited nodes; zero or a negative maximum gives an
    // empty list.
    for (int i = 0; i < nodes->nodeNr && items.size() < maximum; ++i) {
        const xmlNodePtr item = nodes->nodeTab[i];
        if (!item || item->type != XML_ELEMENT_NODE)
            continue;
        Item news;
        if (const xmlNodePtr title = XmlDocument::lastChildElement(item, "title"))
            news.insert(titleKey, XmlDocument::textContent(title));
        if (const xmlNodePtr pubDate = XmlDocument::lastChildElement(item, "pubDate")) {
            const QDateTime date = pubDateFormat.parse(XmlDocument::textContent(pubDate));
            // An unreadable date only leaves out the key; the item is still listed with its title
            // and link.
            if (date.isValid())
                news.insert(dateKey, date);
        }
        if (const xmlNodePtr link = XmlDocument::lastChildElement(item, "link"))
            news.insert(linkKey, XmlDocument::textContent(link));
        items.append(news);
    }
    return items;
}
