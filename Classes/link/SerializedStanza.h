#pragma once

#include <QByteArray>

#include <qxmpp/QXmppStanza.h>

// A stanza the link has already written as XML, sent through QXmpp's stream rather than past it,
// so that stream management numbers it and keeps it until the service acknowledges it: a
// resumed session then sends again what the service never got.
class SerializedStanza final : public QXmppStanza {
public:
    explicit SerializedStanza(QByteArray xml)
        : m_xml(std::move(xml)) {}

    bool isXmppStanza() const override { return true; }
    void toXml(QXmlStreamWriter* writer) const override;

private:
    QByteArray m_xml;
};
