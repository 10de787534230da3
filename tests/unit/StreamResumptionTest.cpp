#include <QDomDocument>

#include <gtest/gtest.h>

#include "link/StreamResumption.h"

// A service's preferred place to resume (`location`) is not kept for QXmpp, which would connect
// there for every later attempt of the client: the session is only ever asked back from the
// configured service.
TEST(StreamResumptionTest, AServicesResumptionLocationIsNotPassedOn) {
    QDomDocument document;
    ASSERT_TRUE(document.setContent(
        QStringLiteral("<enabled xmlns='urn:xmpp:sm:3' id='s1' resume='true' location='198.51.100.7:5222'/>"), true));
    QDomElement enabled = document.documentElement();
    StreamResumption resumption([] {});
    EXPECT_FALSE(resumption.handleStanza(enabled)) << "QXmpp still reads that the session is enabled";
    EXPECT_FALSE(enabled.hasAttribute(QStringLiteral("location")));
    EXPECT_TRUE(resumption.canResume());
}
