#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "link/LinkLog.h"

// The link's debug lines come one per stanza of some kinds: off unless the logging rules ask.
TEST(LinkLogTest, DebugLinesAreOffUnlessTheRulesTurnThemOn) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"));
    EXPECT_FALSE(lcLink().isDebugEnabled());
    EXPECT_TRUE(lcLink().isInfoEnabled());
    EXPECT_TRUE(lcLink().isWarningEnabled());
    QLoggingCategory::setFilterRules(QStringLiteral("velmo.link.debug=true"));
    EXPECT_TRUE(lcLink().isDebugEnabled());
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lcLink().isDebugEnabled());
}
