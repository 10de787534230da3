#include "link/SerializedStanza.h"

#include <QIODevice>
#include <QXmlStreamWriter>

void SerializedStanza::toXml(QXmlStreamWriter* writer) const {
    // The writer has written nothing yet: the bytes go to its device as they are.
    if (writer && writer->device())
        writer->device()->write(m_xml);
}
