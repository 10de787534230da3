#pragma once

#include <QtGlobal>

// Follows one stanza that the phone will not read to its end, without parsing or keeping it: it
// only tells tags from text, quoted attribute values, comments, CDATA sections and processing
// instructions, and counts element depth. It starts where the stanza starts (whitespace or a
// comment may come first) and stops on the '>' that closes it.
// libxml2 cannot do this part: it stops for good at its own limits (a name over 50,000
// characters, nesting over 256), and the stream has to go on behind the stanza. What it needs is
// one state and one counter, whatever the stanza holds.
class StanzaSkipper {
public:
    // Reads the next bytes. Returns how many of them belong to the stanza once its end is among
    // them (the bytes after that are the stream's next), or -1 while the stanza goes on or
    // once the bytes turn out not to be a stanza at all.
    qsizetype read(const char* data, qsizetype size);

    // The bytes are no stanza: text other than whitespace, a CDATA section or a processing
    // instruction before it, an end tag with nothing open, a declaration (<!DOCTYPE ...>) or
    // "<>". Nothing more is read.
    bool unreadable() const { return m_state == State::Unreadable; }

    // Bytes read since the start, up to the stanza's end once it was found.
    qint64 bytesRead() const { return m_read; }

    void reset() { *this = StanzaSkipper(); }

private:
    enum class State {
        Text,        // between tags
        Open,        // after '<'
        StartTag,    // in a start tag, outside quotes
        Slash,       // after '/' in a start tag
        Quoted,      // in an attribute value
        EndTag,      // after "</"
        Bang,        // after "<!": a comment or a CDATA section starts
        Comment,     // until "-->"
        CData,       // until "]]>"
        Instruction, // until "?>"
        Done,
        Unreadable,
    };
    bool step(char byte); // true when the stanza ended on this byte

    State m_state = State::Text;
    char m_quote = 0;
    int m_marker = 0;     // how much of "--"/"[CDATA[" (Bang) or of the closing marker has been seen
    bool m_cdata = false; // in Bang: the marker is "[CDATA[" rather than "--"
    qint64 m_depth = 0;
    qint64 m_read = 0;
};
