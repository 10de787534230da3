#include <gtest/gtest.h>

#include "platform/HtmlEntityDecoder.h"

namespace {
struct DecodeCase {
    const char* input;
    const char* expected; // UTF-8
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

const DecodeCase decodeCases[] = {
    {"Kitchen", "Kitchen"},
    {"Tom &amp; Jerry", "Tom & Jerry"},
    {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
    {"Caf&eacute; &Uuml;ber &nbsp;&euro;", "Café Über \u00a0€"},
    {"&#233;&#xE9;&#XE9;", "ééé"},
    {"&#x1F3E0; Home", "🏠 Home"},
    {"&amp;amp;", "&amp;"}, // one level only
    {"&unknown; &AMP; &#; &#x; &#xZZ; &#99999999;", "&unknown; &AMP; &#; &#x; &#xZZ; &#99999999;"},
    {"&#xD800; &#0;", "&#xD800; &#0;"}, // no surrogates or NUL
    {"a & b; c &amp d", "a & b; c &amp d"},
    {"ends with &", "ends with &"},
    {"&& &amp;", "&& &"},
};
} // namespace

class HtmlEntityDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HtmlEntityDecode, DecodesKnownReferencesOnly) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(HtmlEntityDecoder::decode(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, HtmlEntityDecode, ::testing::ValuesIn(decodeCases));

// Sites' texts are not to be trusted: megabytes of "&"s must decode in one pass (a rescan to the
// next ";" for every "&" would take hours on these).
TEST(HtmlEntityDecodeLarge, HostileTextsDecodeInOnePass) {
    constexpr int count = 1 << 20;
    const QString ampersands = QString(count, u'&') + u';';
    EXPECT_EQ(HtmlEntityDecoder::decode(ampersands), ampersands);

    const QString references = QStringLiteral("&amp;").repeated(count);
    EXPECT_EQ(HtmlEntityDecoder::decode(references), QString(count, u'&'));

    const QString unterminated = QStringLiteral("&amp").repeated(count) + u';';
    EXPECT_EQ(HtmlEntityDecoder::decode(unterminated), QStringLiteral("&amp").repeated(count - 1) + u'&');
}
