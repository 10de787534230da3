#include "link/StreamResumption.h"

#include <QDomElement>
#include <QLoggingCategory>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppOutgoingClient.h>

#include "link/LinkLog.h"

namespace {
const QString streamManagement = QStringLiteral("urn:xmpp:sm:3");
const QString streams = QStringLiteral("http://etherx.jabber.org/streams");

// A pointer to the protected member, taken in a class derived from the stream, reads it.
struct StreamCount : QXmppStream {
    static unsigned int read(QXmppStream* stream) { return (stream->*&StreamCount::lastIncomingSequenceNumber)(); }
};

bool isTrue(const QString& value) {
    return value == QLatin1String("true") || value == QLatin1String("1");
}
} // namespace

StreamResumption::StreamResumption(std::function<void()> refused)
    : m_refused(std::move(refused)) {}

unsigned int StreamResumption::stanzasRead(QXmppStream* stream) {
    return stream ? StreamCount::read(stream) : 0;
}

void StreamResumption::forget() {
    m_id.clear();
    m_resumable = false;
    m_resuming = false;
}

bool StreamResumption::handleStanza(const QDomElement& element) {
    const QString name = element.tagName();
    const QString space = element.namespaceURI();
    if (space == streams && name == QLatin1String("features")) {
        m_resumed = false;
        auto* stream = client() ? client()->findChild<QXmppOutgoingClient*>() : nullptr;
        // Only the features after authentication offer stream management to resume.
        if (!stream || !stream->isAuthenticated() || !canResume())
            return false;
        bool offered = false;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            offered = offered || (child.tagName() == QLatin1String("sm") && child.namespaceURI() == streamManagement);
        if (!offered) {
            forget();
            return false; // QXmpp binds a new session
        }
        m_resuming = true;
        const QString request = QStringLiteral("<resume xmlns=\"%1\" h=\"%2\" previd=\"%3\"/>")
                                    .arg(streamManagement, QString::number(stanzasRead(stream)), m_id.toHtmlEscaped());
        qCInfo(lcLink) << "asking the service to resume the session";
        stream->sendData(request.toUtf8());
        return true;
    }
    if (space != streamManagement)
        return false;
    if (name == QLatin1String("enabled")) {
        // A service may name another host to resume at. QXmpp would connect there for every later
        // attempt of this client, the user's own Connect too, whatever became of that host (or
        // whoever it is). The session is asked back from the configured service only: where that
        // no longer holds it, it answers <failed/> and the phone signs in afresh. (The element is
        // shared with QXmpp's reader, which reads it next.)
        QDomElement(element).removeAttribute(QStringLiteral("location"));
        m_id = element.attribute(QStringLiteral("id"));
        m_resumable = isTrue(element.attribute(QStringLiteral("resume")));
        return false;
    }
    if (name == QLatin1String("resumed") && m_resuming) {
        m_resuming = false;
        m_resumed = true;
        qCInfo(lcLink) << "the session was resumed";
        return false;
    }
    if (name == QLatin1String("failed") && m_resuming) {
        qCInfo(lcLink) << "the service could not resume the session";
        forget();
        if (m_refused)
            m_refused();
        return true;
    }
    return false;
}
