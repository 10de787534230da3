/*
 * Finds the end of one XML stanza in bytes that arrive in pieces, keeping its place in a few
 * members instead of storing the data. read() walks a chunk, jumps over runs in which a single
 * byte value matters, and hands the other bytes to step(), which changes the state and returns
 * true on the closing '>'. A chunk may therefore be cut anywhere, even inside a marker. After Done
 * or Unreadable, read() takes nothing more until reset().
 */
#include "link/StanzaSkipper.h"

#include <cstring>

namespace {
bool isWhitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

const char commentMarker[] = "--";
const char cdataMarker[] = "[CDATA[";
} // namespace

qsizetype StanzaSkipper::read(const char* data, qsizetype size) {
    if (m_state == State::Done || m_state == State::Unreadable)
        return -1;
    for (qsizetype i = 0; i < size; ++i) {
        // Long runs of text and attribute values are passed over in one go.
        const char* stop = nullptr;
        // At depth 0 text goes byte by byte, because step() must refuse anything but whitespace
        // there.
        if (m_state == State::Text && m_depth > 0)
            stop = static_cast<const char*>(std::memchr(data + i, '<', size_t(size - i)));
        else if (m_state == State::Quoted)
            stop = static_cast<const char*>(std::memchr(data + i, m_quote, size_t(size - i)));
        else
            stop = data + i;
        if (!stop) {
            m_read += size - i;
            return -1;
        }
        // Counts the run and the stop byte: from i = 0 with '<' at offset 5, m_read grows by 6.
        m_read += stop - (data + i) + 1;
        i = stop - data;
        if (step(data[i]))
            return i + 1;
        if (m_state == State::Unreadable)
            return -1;
    }
    return -1;
}

bool StanzaSkipper::step(char byte) {
    switch (m_state) {
    case State::Text:
        if (byte == '<')
            m_state = State::Open;
        else if (m_depth == 0 && !isWhitespace(byte))
            m_state = State::Unreadable;
        return false;
    case State::Open:
        if (byte == '/') {
            m_state = m_depth > 0 ? State::EndTag : State::Unreadable;
        } else if (byte == '!') {
            m_state = State::Bang;
            m_marker = 0;
        } else if (byte == '?') {
            // Between stanzas a stream has no processing instructions (nor a second declaration).
            m_state = m_depth > 0 ? State::Instruction : State::Unreadable;
            m_marker = 0;
        } else if (byte == '>' || isWhitespace(byte)) {
            m_state = State::Unreadable;
        } else {
            m_state = State::StartTag; // the byte is the name's first
        }
        return false;
    case State::StartTag:
        if (byte == '\'' || byte == '"') {
            m_quote = byte;
            m_state = State::Quoted;
        } else if (byte == '/') {
            m_state = State::Slash;
        } else if (byte == '>') {
            // Depth rises at '>' and not at '<', so an empty element never changes it.
            ++m_depth;
            m_state = State::Text;
        }
        return false;
    case State::Slash:
        if (byte == '>') {
            m_state = m_depth == 0 ? State::Done : State::Text; // an empty element
            return m_state == State::Done;
        }
        // This '/' did not close the element, so the byte is judged again as part of the start
        // tag; a quote here still opens a value.
        m_state = State::StartTag;
        return step(byte);
    case State::Quoted:
        if (byte == m_quote)
            m_state = State::StartTag;
        return false;
    case State::EndTag:
        // Names are not compared, only depth counts: <a><b></b></a> goes 1, 2, 1, 0 and ends. Open
        // lets no end tag through at depth 0, so this cannot go negative.
        if (byte == '>') {
            --m_depth;
            m_state = m_depth == 0 ? State::Done : State::Text;
            return m_state == State::Done;
        }
        return false;
    case State::Bang:
        if (m_marker == 0)
            m_cdata = byte == '[';
        // A CDATA section is text: between stanzas there is none.
        if (byte != (m_cdata ? cdataMarker : commentMarker)[m_marker] || (m_cdata && m_depth == 0)) {
            m_state = State::Unreadable; // a declaration has no place in a stanza
            return false;
        }
        if (++m_marker == int(std::strlen(m_cdata ? cdataMarker : commentMarker))) {
            m_state = m_cdata ? State::CData : State::Comment;
            m_marker = 0;
        }
        return false;
    case State::Comment:
    case State::CData: {
        const char repeated = m_state == State::Comment ? '-' : ']';
        // Capped at 2 so that extra repeats still close: "]]]>" counts 1, 2, 2 and ends on '>'.
        if (byte == repeated)
            m_marker = qMin(m_marker + 1, 2);
        else if (byte == '>' && m_marker == 2)
            m_state = State::Text;
        else
            m_marker = 0;
        return false;
    }
    case State::Instruction:
        if (byte == '>' && m_marker == 1)
            m_state = State::Text;
        else
            m_marker = byte == '?' ? 1 : 0;
        return false;
    case State::Done:
    case State::Unreadable:
        return false;
    }
    return false;
}
