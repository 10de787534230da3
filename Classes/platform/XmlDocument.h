#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

// An XML document parsed safely from outside input: no network access, no DTD loading, no
// entity declarations or substitution, libxml2's default depth limits, and a cap on the input size.
// Owns the libxml2 tree; nodes handed out live as long as the document.
class XmlDocument {
public:
    static constexpr qsizetype defaultSizeLimit = 32 * 1024 * 1024;

    // A whole document. Empty (isNull) when the text is not well-formed or too large.
    static XmlDocument parse(const QByteArray& xml, QString* error = nullptr, qsizetype sizeLimit = defaultSizeLimit);
    // Any sequence of elements and text, as if it stood inside one wrapping element; the root()
    // of the result is that wrapper and its children are the fragment's nodes.
    static XmlDocument parseFragment(const QByteArray& xml, QString* error = nullptr,
                                     qsizetype sizeLimit = defaultSizeLimit);
    // Takes ownership of a tree built in code.
    static XmlDocument adopt(xmlDocPtr document);

    XmlDocument() = default;
    bool isNull() const { return !m_document; }
    xmlDocPtr document() const { return m_document.get(); }
    xmlNodePtr root() const;
    QByteArray toByteArray(xmlNodePtr node = nullptr) const;

    // Element helpers (names and values as libxml2 delivers them, as QString).
    static QString name(const xmlNode* element);
    static bool hasAttribute(const xmlNode* element, const char* name);
    static std::optional<QString> attribute(const xmlNode* element, const char* name);
    // The attribute's value, empty when it is absent.
    static QString attributeText(const xmlNode* element, const char* name);
    // Every attribute in document order.
    static std::vector<std::pair<QString, QString>> attributes(const xmlNode* element);
    static std::vector<xmlNodePtr> childElements(const xmlNode* element, const char* name = nullptr);
    static xmlNodePtr lastChildElement(const xmlNode* element, const char* name = nullptr);
    static QString textContent(const xmlNode* node);

private:
    struct Free {
        void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
    };
    std::unique_ptr<xmlDoc, Free> m_document;
};
