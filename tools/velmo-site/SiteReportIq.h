#pragma once

#include <memory>

#include <QXmppIq.h>

#include "platform/XmlDocument.h"

class QXmlStreamWriter;

// An IQ carrying one report of the site (the payload built with libxml2) to a phone.
class SiteReportIq : public QXmppIq {
public:
    SiteReportIq(const QString& to, std::shared_ptr<const XmlDocument> payload);

protected:
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    std::shared_ptr<const XmlDocument> m_payload;
};
