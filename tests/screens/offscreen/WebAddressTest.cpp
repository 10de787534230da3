// Feed links are outside input: only http and https addresses are opened.
#include <gtest/gtest.h>

#include "screens/console/WebViewController.h"

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesOpen) {
    struct Case {
        const char* link;
        bool opens;
    };
    // An upper-case scheme and surrounding spaces still open. A relative path, a scheme without a
    // host and an empty text do not, nor does any other scheme listed here.
    const Case cases[] = {
        {"https://velmo.online/news/1", true},
        {"http://velmo.online/news?id=2", true},
        {"HTTPS://VELMO.ONLINE/", true},
        {"  https://velmo.online/padded  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://velmo.online/file", false},
        {"mailto:someone@velmo.online", false},
        {"/news/relative", false},
        {"http://", false},
        {"", false},
    };
    // EXPECT carries on after a failure, and the printed link tells which case it was.
    for (const auto& c : cases)
        EXPECT_EQ(WebViewController::canOpenUrlString(QString::fromUtf8(c.link)), c.opens) << c.link;
}
